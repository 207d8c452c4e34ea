// The windows' shared image list: the pictures that tree nodes and other items name by
// number. The numbers are those the windows have always used; the pictures come from the
// desktop style, so they follow its look.
//
//   root->setIcon(0, plat::treeNodeIcon(28, 30)); // closed folder, open folder when selected
#pragma once

#include "PlatformUiExport.h"

#include <QIcon>

namespace plat {

// The picture of an image number; a null icon for a number the list does not hold.
PLATFORMUI_EXPORT QIcon imageListIcon(int index);

// A tree node's icon: the picture `image`, and `selectedImage` while the node is selected.
PLATFORMUI_EXPORT QIcon treeNodeIcon(int image, int selectedImage);

} // namespace plat
