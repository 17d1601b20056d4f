#pragma once
// The node pictures of the device tree (app/draw/TreePictures.h) as Qt pixmaps, and the
// program's icon, drawn here in code.
//
// Image numbers are the catalogue's: 0 the central-station category, 17 / 18 a category closed /
// selected, 21 / 22 a model / a selected model. Any other number gives an empty picture.
// Threading: UI thread only (QPixmap).

#include <QIcon>
#include <QPixmap>

namespace kv {

QPixmap TreeImage(int index);
// A node icon: the normal picture, and the selected picture for the selected state.
QIcon TreeNodeIcon(int image, int selectedImage);
QIcon ProgramIcon();

}  // namespace kv
