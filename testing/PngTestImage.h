// Test support: PNG files written by libpng itself, of any colour type, bit
// depth and interlace, with optional palette, tRNS and gAMA chunks. Rows are
// given top first, as the file stores them. Shared by the image tests, the
// fuzz seeds and the benchmark.
#pragma once

#include <cstdint>
#include <csetjmp>
#include <vector>

#include <png.h>

struct PngTestSpec
{
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency; // tRNS alphas of palette entries
    double gamma = 0.0;                // gAMA when above 0
};

inline void PngTestAppend(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void PngTestFlush(png_structp) {}

// rows: height rows of packed samples as libpng takes them (16-bit samples big-endian).
inline std::vector<uint8_t> WriteTestPng(const PngTestSpec& spec, const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngTestAppend, PngTestFlush);
    png_set_IHDR(png, info, (png_uint_32)spec.width, (png_uint_32)spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), (int)spec.palette.size());
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), (int)spec.transparency.size(), nullptr);
    if (spec.gamma > 0.0)
        png_set_gAMA(png, info, spec.gamma);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const std::vector<uint8_t>& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
