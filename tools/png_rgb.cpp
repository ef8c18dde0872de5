// PNG files of tightly packed RGB pixels, through libpng's simplified API.
#include "png_rgb.h"

#include <png.h>

#include <cstring>

namespace
{
// The three public writers end here and differ only in row order and channel count; the result is
// false for a bad size or a failed write.
bool writeRows(const std::string& path, int width, int height,
               const std::vector<unsigned char>& rgb, bool bottomUp, bool grey = false)
{
    const std::size_t channels = grey ? 1u : 3u;
    // Testing the signs first keeps a negative size from turning huge in the casts. The bytes must
    // then match exactly: 2 x 2 pixels take 12 as RGB, 4 as grey.
    if (width <= 0 || height <= 0 ||
        rgb.size() != std::size_t(width) * std::size_t(height) * channels)
    {
        return false;
    }

    // libpng requires the struct zeroed and its version set before the write call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;

    // A negative row stride tells libpng the buffer holds its rows bottom-up.
    const png_int_32 stride = png_int_32(PNG_IMAGE_ROW_STRIDE(image));
    // The pointer stays at the buffer's start for either sign: 600 RGB pixels give a stride of
    // 1800, or -1800 for bottom-up rows.
    const int written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(),
                                                bottomUp ? -stride : stride, nullptr);
    png_image_free(&image);
    return written != 0;
}
} // namespace

bool writePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgbBottomUp)
{
    return writeRows(path, width, height, rgbBottomUp, true);
}

bool writePngRgbTopDown(const std::string& path, int width, int height,
                        const std::vector<unsigned char>& rgbTopDown)
{
    return writeRows(path, width, height, rgbTopDown, false);
}

bool writePngGrey(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& greyBottomUp)
{
    return writeRows(path, width, height, greyBottomUp, true, true);
}
