#pragma once

#include <cstdint>
#include <vector>

// What the X server itself holds for an area of a window, read over a connection of the test's
// own: the pixels as they are on screen, not as a renderer would draw them now. Each pixel is
// 0xRRGGBB, row by row; an empty result means the window or the display could not be read.
// Without a display name, the one DISPLAY names.
std::vector<std::uint32_t> readWindowPixels (void* nativeWindow, int x, int y, int width, int height,
                                             const char* displayName = nullptr);
