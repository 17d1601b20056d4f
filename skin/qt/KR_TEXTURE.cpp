/*
 * Has the kit build a texture tile and replaces the caller's image with it.
 */
#include "skin/qt/KR_TEXTURE.h"

namespace kv {

bool BuildTextureTile(QImage* bitmap, const TTextureMap& map, TColor baseColor) {
    if (!bitmap) return false;
    *bitmap = ToQImage(TextureTile(map, baseColor));
    return true;
}

}  // namespace kv
