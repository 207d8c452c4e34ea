#include "ImageList.h"

#include <QApplication>
#include <QStyle>

namespace plat {

namespace {
// The numbers the tree windows name, and the style picture each stands for.
QStyle::StandardPixmap pictureOf(int index, bool *known)
{
    *known = true;
    switch (index) {
    case 28: return QStyle::SP_DirClosedIcon;       // a closed group
    case 29: return QStyle::SP_FileDialogListView;  // a list of records
    case 30: return QStyle::SP_FileIcon;            // one record
    case 31: return QStyle::SP_DirOpenIcon;         // the chosen node
    case 32: return QStyle::SP_FileDialogDetailedView; // a kind of records
    default: *known = false; return QStyle::SP_CustomBase;
    }
}
} // namespace

QIcon imageListIcon(int index)
{
    bool known = false;
    const QStyle::StandardPixmap picture = pictureOf(index, &known);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!known || !app)
        return QIcon();
    return app->style()->standardIcon(picture);
}

QIcon treeNodeIcon(int image, int selectedImage)
{
    const QIcon normal = imageListIcon(image);
    const QIcon selected = imageListIcon(selectedImage);
    if (normal.isNull() || selected.isNull())
        return normal;
    QIcon icon;
    for (const QSize &size : {QSize(16, 16), QSize(32, 32)}) {
        icon.addPixmap(normal.pixmap(size), QIcon::Normal);
        icon.addPixmap(selected.pixmap(size), QIcon::Selected);
    }
    return icon;
}

} // namespace plat
