// The shared image list: every number the tree windows name has its own picture, and a
// tree node's icon changes to its selected picture while the node is selected.
#include "ImageList.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace plat;

namespace {
QImage picture(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

TEST(ImageList, EachNumberHasItsOwnPictureAndUnknownNumbersNone)
{
    const int numbers[] = {28, 29, 30, 31, 32};
    for (int a : numbers) {
        ASSERT_FALSE(imageListIcon(a).isNull()) << a;
        for (int b : numbers)
            if (a < b)
                EXPECT_NE(picture(imageListIcon(a)), picture(imageListIcon(b))) << a << " and " << b << " look alike";
    }
    for (int unknown : {-1, 0, 27, 999})
        EXPECT_TRUE(imageListIcon(unknown).isNull()) << unknown;
}

TEST(ImageList, TreeNodeShowsItsSelectedPictureWhileSelected)
{
    const QIcon node = treeNodeIcon(28, 30);
    EXPECT_EQ(picture(node), picture(imageListIcon(28)));
    EXPECT_EQ(picture(node, QIcon::Selected), picture(imageListIcon(30)));
    // an unknown selected picture keeps the node's own
    EXPECT_EQ(picture(treeNodeIcon(29, 0), QIcon::Selected), picture(imageListIcon(29), QIcon::Selected));
    EXPECT_TRUE(treeNodeIcon(0, 30).isNull());
}
