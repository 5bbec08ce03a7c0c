// Images as the reference tool and the Windows comparison exchange them:
// binary PPM (P6), rows top to bottom, three bytes per pixel, red first; and
// the one conversion from a 32-bit frame (softgdi's canvas, a 32-bit
// top-down DIB section: words 0x00RRGGBB) to those bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Holds an image in memory and moves it to and from a file: a short text header, then the raw
// pixel bytes in one block.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes

    // Packs red into the low byte, as COLORREF does: bytes 1, 2, 3 give 0x030201. The caller keeps
    // x and y inside the image.
    uint32_t pixel(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};

// Three bytes, red first, for each of `count` frame words 0x00RRGGBB.
inline void rgb_of_words(const uint32_t* words, size_t count, uint8_t* rgb)
{
    for (size_t i = 0; i < count; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(words[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(words[i]);
    }
}

// The image of a frame of width x height words 0x00RRGGBB, rows top to bottom.
inline RgbImage image_of_frame(const uint32_t* words, int width, int height)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    const size_t count = static_cast<size_t>(width) * height;
    image.rgb.resize(count * 3);
    rgb_of_words(words, count, image.rgb.data());
    return image;
}

inline bool write_ppm(const std::string& path, int width, int height, const uint8_t* rgb)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const size_t size = static_cast<size_t>(width) * height * 3;
    const bool written = std::fwrite(rgb, 1, size, file) == size;
    // Closing comes first so that it happens even after a short write; it also flushes, so its
    // failure counts.
    return std::fclose(file) == 0 && written;
}

inline bool write_ppm(const std::string& path, const RgbImage& image)
{
    return write_ppm(path, image.width, image.height, image.rgb.data());
}

inline bool read_ppm(const std::string& path, RgbImage* image)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    int width = 0, height = 0, maximum = 0;
    // Exactly one newline is consumed after the header, since the next byte is already pixel data,
    // even if it looks like a blank.
    bool ok = std::fscanf(file, "P6 %d %d %d", &width, &height, &maximum) == 3 && maximum == 255 && width > 0 &&
              height > 0 && std::fgetc(file) == '\n';
    if (ok) {
        image->width = width;
        image->height = height;
        image->rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        // A truncated file returns false with the image already resized.
        ok = std::fread(image->rgb.data(), 1, image->rgb.size(), file) == image->rgb.size();
    }
    std::fclose(file);
    return ok;
}
