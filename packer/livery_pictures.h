// The author's own pictures in the livery folder: emblem.bmp, the welcome
// window's picture, and icon.ico, the program's icon. Each replaces the
// kit's own in the packed installer.
#pragma once

#include <string>
#include <string_view>

// The welcome window shows the emblem in a box of this size, uncut.
inline constexpr int kEmblemWidth = 103, kEmblemHeight = 84;

// Why the bytes cannot be the emblem, or "". It is a BMP file of exactly
// kEmblemWidth x kEmblemHeight pixels, uncompressed, 1, 4, 8, 24 or 32 bits
// a pixel.
std::string EmblemProblem(std::string_view bytes);

// Why the bytes cannot be the icon, or "". It is an ICO file that holds a
// 16 x 16 image (the title bar) and a 32 x 32 one (the welcome window,
// Explorer), each a bitmap or a PNG; other sizes may come along.
std::string IconProblem(std::string_view bytes);
