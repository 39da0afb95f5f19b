// Test support: JPEG files written by libjpeg itself (baseline, 4:4:4), from
// a deterministic RGB pattern with enough detail that the entropy-coded data
// dominates the file. Shared by the JPEG tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// width x height RGB24 pixels: smooth gradients crossed by noise from a
// fixed-seed generator.
inline std::vector<uint8_t> JpegTestPattern(int width, int height, uint32_t seed)
{
    std::vector<uint8_t> rgb((size_t)width * height * 3);
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            uint8_t* p = &rgb[((size_t)y * width + x) * 3];
            p[0] = (uint8_t)(x * 255 / (width > 1 ? width - 1 : 1) ^ (state >> 27));
            p[1] = (uint8_t)(y * 255 / (height > 1 ? height - 1 : 1) ^ (state >> 22 & 0x1F));
            p[2] = (uint8_t)(state >> 24);
        }
    return rgb;
}

// Encodes pixels of the given component count and colour space (rows packed);
// restartRows > 0 puts a restart marker after every that many MCU rows.
inline std::vector<uint8_t> WriteTestJpegPixels(const std::vector<uint8_t>& pixels, int width, int height,
                                                int components, J_COLOR_SPACE colorSpace, int quality = 90,
                                                int restartRows = 0)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = (JDIMENSION)width;
    cinfo.image_height = (JDIMENSION)height;
    cinfo.input_components = components;
    cinfo.in_color_space = colorSpace;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.restart_in_rows = restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(&pixels[(size_t)cinfo.next_scanline * width * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

// Encodes the RGB24 pixels.
inline std::vector<uint8_t> WriteTestJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality = 90,
                                          int restartRows = 0)
{
    return WriteTestJpegPixels(rgb, width, height, 3, JCS_RGB, quality, restartRows);
}
