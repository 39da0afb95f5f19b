// The in-memory JPEG source: whole, truncated and empty blocks decoded by
// libjpeg, skips past the end, and objects that already carry a source.
#include "runtime/gfx/image/JpegMemorySource.h"
#include "testing/JpegTestImage.h"

#include <csetjmp>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include <jerror.h>

namespace
{
// A decompression object whose error manager records warnings and turns a
// fatal error into a longjmp back to Decode.
struct TestDecoder
{
    struct Errors
    {
        jpeg_error_mgr pub;
        jmp_buf escape;
        std::vector<int> warnings;
        int fatalCode = 0;
    };

    TestDecoder()
    {
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.emit_message = &EmitMessage;
        errors.pub.error_exit = &ErrorExit;
        jpeg_create_decompress(&cinfo);
    }
    ~TestDecoder() { jpeg_destroy_decompress(&cinfo); }

    int Warnings(int code) const
    {
        int n = 0;
        for (int w : errors.warnings)
            n += w == code;
        return n;
    }

    // Decodes the data through our source into RGB rows; false after a fatal
    // error (its code in errors.fatalCode).
    bool Decode(const uint8_t* data, size_t size, std::vector<uint8_t>& rgb, int& rowsRead)
    {
        rowsRead = 0;
        if (setjmp(errors.escape))
            return false;
        SetJpegMemorySource(&cinfo, data, size);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        const size_t stride = (size_t)cinfo.output_width * 3;
        rgb.assign(stride * cinfo.output_height, 0);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW row = &rgb[stride * cinfo.output_scanline];
            rowsRead += (int)jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        return true;
    }

    static void EmitMessage(j_common_ptr cinfo, int level)
    {
        if (level == -1)
            reinterpret_cast<Errors*>(cinfo->err)->warnings.push_back(cinfo->err->msg_code);
    }
    [[noreturn]] static void ErrorExit(j_common_ptr cinfo)
    {
        Errors* errors = reinterpret_cast<Errors*>(cinfo->err);
        errors->fatalCode = cinfo->err->msg_code;
        longjmp(errors->escape, 1);
    }

    jpeg_decompress_struct cinfo;
    Errors errors;
};

const int kWidth = 48, kHeight = 40;

TEST(JpegMemorySourceTest, WholeFileDecodesWithoutWarnings)
{
    const std::vector<uint8_t> file = WriteTestJpeg(JpegTestPattern(kWidth, kHeight, 1), kWidth, kHeight);
    TestDecoder decoder;
    std::vector<uint8_t> rgb;
    int rows = 0;
    ASSERT_TRUE(decoder.Decode(file.data(), file.size(), rgb, rows));
    EXPECT_EQ(rows, kHeight);
    EXPECT_TRUE(decoder.errors.warnings.empty());
}

TEST(JpegMemorySourceTest, CutInTheEntropyDataEndsWithOneWarningAndKeepsCompleteRows)
{
    // One restart interval per MCU row shows where each row's data starts, so
    // the cut can be put a few bytes into a known row.
    const std::vector<uint8_t> file = WriteTestJpeg(JpegTestPattern(kWidth, kHeight, 2), kWidth, kHeight, 90, 1);
    std::vector<size_t> restarts;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7)
            restarts.push_back(i);
    ASSERT_EQ(restarts.size(), (size_t)(kHeight / 8 - 1));

    TestDecoder whole;
    std::vector<uint8_t> full;
    int rows = 0;
    ASSERT_TRUE(whole.Decode(file.data(), file.size(), full, rows));

    for (int completeMcuRows : { 1, 3 })
    {
        SCOPED_TRACE(completeMcuRows);
        const size_t cut = restarts[(size_t)completeMcuRows - 1] + 2 + 5;
        const std::vector<uint8_t> truncated(file.begin(), file.begin() + (ptrdiff_t)cut);
        TestDecoder decoder;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(decoder.Decode(truncated.data(), truncated.size(), rgb, rows));
        EXPECT_EQ(rows, kHeight);
        EXPECT_EQ(decoder.Warnings(JWRN_JPEG_EOF), 1);
        const size_t complete = (size_t)completeMcuRows * 8 * kWidth * 3;
        EXPECT_EQ(memcmp(rgb.data(), full.data(), complete), 0);
        EXPECT_NE(memcmp(rgb.data() + complete, full.data() + complete, rgb.size() - complete), 0);
    }
}

TEST(JpegMemorySourceTest, SkippingPastTheEndRefillsWithTheMarker)
{
    TestDecoder decoder;
    const uint8_t bytes[] = { 1, 2, 3 };
    struct Case
    {
        size_t size;
        long skip;
        int warnings;
        size_t left;
        uint8_t next;
    } const cases[] = {
        { 0, 5, 3, 1, 0xD9 }, // three refills, one byte of the marker left
        { 3, 2, 0, 1, 3 },    // within the block
        { 3, 4, 1, 1, 0xD9 }, // one past the block: into the marker
        { 3, 0, 0, 3, 1 },    // nothing for 0 ...
        { 3, -4, 0, 3, 1 },   // ... or a negative count
    };
    for (const Case& c : cases)
    {
        decoder.errors.warnings.clear();
        SetJpegMemorySource(&decoder.cinfo, bytes, c.size);
        decoder.cinfo.src->skip_input_data(&decoder.cinfo, c.skip);
        EXPECT_EQ(decoder.Warnings(JWRN_JPEG_EOF), c.warnings) << c.size << " skip " << c.skip;
        EXPECT_EQ((int)decoder.errors.warnings.size(), c.warnings);
        ASSERT_EQ(decoder.cinfo.src->bytes_in_buffer, c.left) << c.size << " skip " << c.skip;
        EXPECT_EQ(*decoder.cinfo.src->next_input_byte, c.next) << c.size << " skip " << c.skip;
    }
}

TEST(JpegMemorySourceTest, EmptyBlockIsRejectedForItsMissingStartMarker)
{
    TestDecoder decoder;
    std::vector<uint8_t> rgb;
    int rows = 0;
    EXPECT_FALSE(decoder.Decode(nullptr, 0, rgb, rows));
    EXPECT_EQ(decoder.errors.fatalCode, JERR_NO_SOI);
    EXPECT_EQ(decoder.Warnings(JWRN_JPEG_EOF), 1);
}

TEST(JpegMemorySourceTest, ReusesOnlyItsOwnManager)
{
    const std::vector<uint8_t> file = WriteTestJpeg(JpegTestPattern(16, 16, 3), 16, 16);
    std::vector<uint8_t> expected, rgb;
    int rows = 0;
    {
        TestDecoder decoder;
        ASSERT_TRUE(decoder.Decode(file.data(), file.size(), expected, rows));
    }

    // libjpeg's own memory source is smaller than ours: it must be replaced,
    // not written past.
    TestDecoder decoder;
    jpeg_mem_src(&decoder.cinfo, file.data(), (unsigned long)file.size());
    jpeg_source_mgr* libjpegSource = decoder.cinfo.src;
    SetJpegMemorySource(&decoder.cinfo, file.data(), file.size());
    jpeg_source_mgr* ours = decoder.cinfo.src;
    EXPECT_NE(ours, libjpegSource);

    // A truncated decode writes the marker into our manager; the next one
    // reuses it.
    const size_t cut = file.size() - 40;
    ASSERT_TRUE(decoder.Decode(file.data(), cut, rgb, rows));
    EXPECT_EQ(decoder.cinfo.src, ours);
    EXPECT_EQ(decoder.Warnings(JWRN_JPEG_EOF), 1);
    ASSERT_TRUE(decoder.Decode(file.data(), file.size(), rgb, rows));
    EXPECT_EQ(decoder.cinfo.src, ours);
    EXPECT_EQ(rgb, expected);
}
} // namespace
