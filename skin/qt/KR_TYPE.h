#pragma once
// KR_TYPE, the Qt side: the kit's vocabulary (skin/draw/KR_TYPE.h) with the system colours taken
// from the application's Qt palette, so the look follows the desktop, and the screen's depth.
//
// - Every program that includes this header reads system colours from the palette current at
//   the moment of the read; a palette changed later is followed.
// - ScreenColorDepth: the screen's bits per pixel, read once; below 16 the kit draws its plain
//   look. Tests force a depth with SetScreenColorDepthForTest.
//
// Threading: GUI thread only (the palette and the screen are read there).

#include "skin/draw/KR_TYPE.h"

namespace kv {

// Installs the palette as the kit's source of system colours; true.
bool UseQtSysColors();

// Installed before main runs, wherever the Qt side of the kit is used.
inline const bool kQtSysColorsInUse = UseQtSysColors();

// The depth read at first use (0 without a screen, which counts as low-colour) or the
// one a test forced.
int ScreenColorDepth();

// Reads the primary screen's depth unless it was read (or forced) before; the program calls it
// once at start, after the application object exists.
void ReadScreenColorDepth();

void SetScreenColorDepthForTest(int depth);

}  // namespace kv
