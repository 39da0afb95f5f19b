// JPEG bytes decoded by libjpeg through the in-memory source: texture files
// carry JPEG data from outside, so any block, cut anywhere, must either decode
// to the full image size or stop through libjpeg's error exit, without a read
// outside the block or a write past the source manager.
//
// Input: the JPEG bytes themselves. The block is copied to an allocation of
// exactly its size so that the sanitizer sees any read past it.
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/image/JpegMemorySource.h"
#include "testing/JpegTestImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Images above this many pixels are refused before decoding: size is not
// what this target looks at.
const unsigned long kMaxPixels = 1u << 20;

struct QuietErrors
{
    jpeg_error_mgr pub;
    jmp_buf escape;
};

void Silent(j_common_ptr) {}
[[noreturn]] void Escape(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<QuietErrors*>(cinfo->err)->escape, 1);
}

void AddCuts(const std::string& name, const std::vector<uint8_t>& file)
{
    FuzzSeeds::Add(name, std::string(file.begin(), file.end()));
    for (int percent : { 20, 50, 90 })
    {
        const size_t cut = file.size() * (size_t)percent / 100;
        FuzzSeeds::Add(name + "-cut" + std::to_string(percent), std::string(file.begin(), file.begin() + (ptrdiff_t)cut));
    }
}
} // namespace

void WriteFuzzSeeds()
{
    AddCuts("rgb-48x40", WriteTestJpeg(JpegTestPattern(48, 40, 1), 48, 40));
    AddCuts("rgb-16x16-restarts", WriteTestJpeg(JpegTestPattern(16, 16, 2), 16, 16, 90, 1));
    AddCuts("rgb-9x5-low-quality", WriteTestJpeg(JpegTestPattern(9, 5, 3), 9, 5, 20));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[size > 0 ? size : 1]);
    if (size > 0)
        memcpy(block.get(), data, size);

    jpeg_decompress_struct cinfo;
    QuietErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = &Escape;
    errors.pub.output_message = &Silent;
    std::vector<uint8_t> row;
    if (setjmp(errors.escape) == 0)
    {
        jpeg_create_decompress(&cinfo);
        // Twice: the second call must reuse the manager the first allocated.
        SetJpegMemorySource(&cinfo, block.get(), size);
        jpeg_source_mgr* manager = cinfo.src;
        SetJpegMemorySource(&cinfo, block.get(), size);
        if (cinfo.src != manager)
        {
            fprintf(stderr, "jpeg source fault: our own manager was not reused\n");
            abort();
        }
        jpeg_read_header(&cinfo, TRUE);
        if ((unsigned long)cinfo.image_width * cinfo.image_height <= kMaxPixels)
        {
            jpeg_start_decompress(&cinfo);
            row.resize((size_t)cinfo.output_width * cinfo.output_components);
            while (cinfo.output_scanline < cinfo.output_height)
            {
                JSAMPROW rows[1] = { row.data() };
                if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
                {
                    // A memory source never suspends: every row is delivered.
                    fprintf(stderr, "jpeg source fault: the decoder suspended at row %u\n", cinfo.output_scanline);
                    abort();
                }
            }
            jpeg_finish_decompress(&cinfo);
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return 0;
}
