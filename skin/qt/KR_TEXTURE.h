#pragma once
// KR_TEXTURE, the Qt side: the texture tile of skin/draw/KR_TEXTURE.h as a 24-bit QImage.
// Threading: as there.

#include "skin/qt/KR_GDI.h"
#include "skin/draw/KR_TEXTURE.h"

namespace kv {

// The tile into *bitmap, made map.Width x map.Height at 24 bits per pixel. False, touching
// nothing, without a bitmap.
bool BuildTextureTile(QImage* bitmap, const TTextureMap& map, TColor baseColor);

}  // namespace kv
