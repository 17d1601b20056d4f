#pragma once
// The caption-button pictures as text (see KR_SBTNCText.h for the form).
//
// Plain set, 19 x 19, four states per text with 3 blanks between them. Letters:
//   .  0xC0C0C0 silver face     g  0x808080 grey     o  0xFFFFFF white   #  0x000000 black
//   m  0x000080 maroon          R  0x0000FF red      n  0x800000 navy    B  0xFF0000 blue
//
// Skinned sets, 21 x 21: one text of pixel classes for the five roles, 3 blanks between them:
//   +  ring (outer frame and the four diagonal corner pixels)
//   c  corner blend between the ring and the caption bar behind the button
//   .  face      D  symbol outline      M  symbol fill      L  light edge of the symbol
//   X  cross of the close symbol        E  dark edge of the cross

namespace kv {

extern const char kPlainCloseMap[];
extern const char kPlainHelpMap[];
extern const char kPlainMaximizeMap[];
extern const char kPlainMinimizeMap[];
extern const char kPlainRestoreMap[];
extern const char kSkinnedClassMap[];

}  // namespace kv
