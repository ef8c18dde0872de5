// Writing 8-bit RGB or grey pixels as a PNG file, from either row order, without ever harming
// the target: the file appears whole or not at all.
#pragma once

#include <string>
#include <vector>

// Every writer below checks that the size matches the bytes, refuses a target that exists and
// is not a regular file (a directory, a device, a FIFO: none is opened), writes the PNG to a
// new file in the target's folder and renames it over the target only once it is complete, so
// a failure leaves the target exactly as it was. A symbolic link is followed: the file it
// names is the one replaced. SIGTERM, SIGINT or SIGHUP while the new file is written (where
// the program leaves them at their default action) removes it and then ends the process by
// that signal. Returns true on success; on failure false, with a one-line reason (no path in
// it, no newline) in *reason when reason is given.

// Tightly packed RGB bytes, bottom row first (as GL numbers rows), as an 8-bit RGB PNG with
// the top row first, the way image viewers show it.
bool writePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgbBottomUp, std::string* reason = nullptr);

// The same for bytes that hold the top row first (as X numbers rows).
bool writePngRgbTopDown(const std::string& path, int width, int height,
                        const std::vector<unsigned char>& rgbTopDown,
                        std::string* reason = nullptr);

// One 8-bit grey byte per pixel, bottom row first, as a grey PNG (colour type 0, bit depth 8)
// with the top row first.
bool writePngGrey(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& greyBottomUp, std::string* reason = nullptr);
