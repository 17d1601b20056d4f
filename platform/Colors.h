#pragma once
// The classic named colours as 0x00BBGGRR values (red in the low byte). The engine (the message
// label's colour) and the skin kit both speak of them; one definition lets a unit use both.

#include <cstdint>

namespace kv {

constexpr std::uint32_t clBlack = 0x000000;
constexpr std::uint32_t clMaroon = 0x000080;
constexpr std::uint32_t clGreen = 0x008000;
constexpr std::uint32_t clNavy = 0x800000;
constexpr std::uint32_t clGray = 0x808080;
constexpr std::uint32_t clSilver = 0xC0C0C0;
constexpr std::uint32_t clRed = 0x0000FF;
constexpr std::uint32_t clBlue = 0xFF0000;
constexpr std::uint32_t clWhite = 0xFFFFFF;

}  // namespace kv
