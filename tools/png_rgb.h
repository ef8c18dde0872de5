// Writing tightly packed 8-bit RGB pixels as a PNG file, from either row order.
#pragma once

#include <string>
#include <vector>

// Writes tightly packed RGB bytes, bottom row first (as GL numbers rows), as an 8-bit RGB PNG
// with the top row first, the way image viewers show it. Returns false if the size does not
// match the bytes or the file could not be written.
bool writePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgbBottomUp);

// The same for bytes that hold the top row first (as X numbers rows).
bool writePngRgbTopDown(const std::string& path, int width, int height,
                        const std::vector<unsigned char>& rgbTopDown);

// One 8-bit grey byte per pixel, bottom row first, as a grey PNG (colour type 0, bit depth 8)
// with the top row first.
bool writePngGrey(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& greyBottomUp);
