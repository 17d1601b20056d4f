/*
 * Computes the button's rectangle: a 100 x 20 edit gives {81, 2, 98, 18}.
 */
#include "app/draw/FileEditPlace.h"

namespace kv {

TRect FileEditButtonPlace(int editWidth, int editHeight) {
    const int right = editWidth - 2;
    return {right - FileEditButtonWidth, 2, right, editHeight - 2};
}

}  // namespace kv
