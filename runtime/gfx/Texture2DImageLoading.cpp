// PNG and JPEG bytes into a Texture2D: JPEG is tried first, then PNG, and
// bytes neither library takes give the 8 x 8 question-mark placeholder. Both
// decoders write straight into level 0 of the texture's first image, file row
// r into texture row height - 1 - r. Library errors jump back into the
// decoder that set the jump; nothing with a destructor lives across it.
#include "runtime/gfx/Texture2D.h"

#include "runtime/gfx/image/JpegMemorySource.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace
{
// Rows as stored (bottom first): W white, R red.
const char* const kPlaceholderRows[8] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

// Re-initialises the texture unless it already has the size and format (and
// an image to write into); true when it now has them.
bool PrepareDecodeTarget(Texture2D& texture, int width, int height, TextureFormat format)
{
    // A texture can have the right size and format and still hold no image, so the memory pointer
    // is part of the match. On a match nothing is reallocated: the decoder overwrites level 0 in
    // place, and the image count and mip setting stay as they were.
    const bool matches = texture.ReadDataWidth() == width && texture.ReadDataHeight() == height &&
                         texture.GetTextureFormat() == format && texture.GetRawImageData() != nullptr &&
                         texture.GetImageCount() >= 1;
    // The mip setting carries over, but the texture comes out with one image. A 64 x 64 ARGB32
    // texture with mip maps that receives a 128 x 32 JPEG becomes 128 x 32 RGB24, still with mip
    // maps.
    if (!matches &&
        !texture.ResetFormatAndSize(width, height, format, texture.IncludesMipLevels() ? kTexture2DMipMaps : 0, 1, 0))
        return false;
    // Asked again after the reset because image memory may be null when an allocation fails, and
    // the decoders write through that pointer.
    return texture.ReadDataWidth() == width && texture.ReadDataHeight() == height &&
           texture.GetTextureFormat() == format && texture.GetRawImageData() != nullptr;
}

// The library knows only the jpeg_error_mgr, and JpegErrorExit casts that pointer back to the
// whole struct. This works only while pub is the first member.
struct JpegDecodeErrors
{
    jpeg_error_mgr pub;
    jmp_buf escape;
};

// libjpeg requires that error_exit does not return, and its default handler ends the process.
// Jumping out turns a bad file into a plain false from the decoder.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegDecodeErrors*>(cinfo->err)->escape, 1);
}

// There is no signature test here: bytes that are not a JPEG fail while the header is read. The
// texture is first touched in PrepareDecodeTarget, so such bytes leave it unchanged for the PNG
// attempt.
bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t size)
{
    jpeg_decompress_struct cinfo;
    JpegDecodeErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegErrorExit;
    // setjmp gives 0 when first called and 1 when JpegErrorExit jumps back. It has to stand before
    // the library calls that may raise an error, or the jump would have no valid target.
    if (setjmp(errors.escape))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    SetJpegMemorySource(&cinfo, bytes, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const int width = (int)cinfo.output_width;
    const int height = (int)cinfo.output_height;
    const int components = cinfo.output_components;
    // Multiplied in 64 bits so that a wide image cannot wrap before the comparison with the int
    // range below.
    const uint64_t rowBytes = (uint64_t)cinfo.output_width * (uint64_t)components;
    PixelBufferView view;
    // Grey (1) and colour (3) are the component counts the row loop can convert; a CMYK file with
    // 4 is refused. The view is taken last because a reset may replace the image memory.
    if (rowBytes > 0x7FFFFFFF || (components != 1 && components != 3) ||
        !PrepareDecodeTarget(texture, width, height, kTexFormatRGB24) || !texture.GetPixelViewForWrite(view, 0, 0))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The row comes from the library's image pool and is released with the decompressor, so the
    // error path needs no free of its own.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE, (JDIMENSION)rowBytes, 1);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        const int fileRow = (int)cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        uint8_t* out = view.data + (size_t)(height - 1 - fileRow) * view.rowBytes;
        const uint8_t* in = row[0];
        // A grey sample is repeated for all three channels: 120 becomes 120, 120, 120.
        if (components == 3)
            memcpy(out, in, (size_t)width * 3);
        else
            for (int x = 0; x < width; ++x)
                out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = in[x];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Borrows the caller's bytes. position never passes size, which keeps the unsigned subtraction in
// the read callback from wrapping.
struct PngMemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

void PngMemoryReadCallback(png_structp png, png_bytep out, png_size_t length)
{
    PngMemoryReader* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // A request past the end would leave part of libpng's buffer unwritten:
    // the file is cut short, which is a read error.
    if (length > reader->size - reader->position)
        png_error(png, "Read past the end of the PNG data");
    memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t size)
{
    // The length is tested first because the signature comparison reads 8 bytes. The reader below
    // still starts at 0, since libpng reads the signature again itself.
    if (bytes == nullptr || size < 8 || png_sig_cmp(const_cast<png_bytep>(bytes), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngIgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // Assigned after setjmp and read after a jump back, so the pointer itself must be volatile or
    // its value would be indeterminate. Starting at null makes the free harmless for errors raised
    // before the table exists.
    png_bytep* volatile rows = nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        free(rows);
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        return false;
    }
    PngMemoryReader reader{ bytes, size, 0 };
    png_set_read_fn(png, &reader, PngMemoryReadCallback);
    png_read_info(png, info);
    png_uint_32 width32 = 0, height32 = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width32, &height32, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // The conversions from here on bring each accepted PNG kind to four 8-bit channels with alpha
    // first, the layout of ARGB32. They must all be requested before png_read_update_info.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand(png);
    if (hasTransparency)
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    // Images without any alpha get an opaque byte in front: 10, 20, 30 becomes 255, 10, 20, 30.
    // With a tRNS chunk the expansion has already produced an alpha channel.
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_filler(png, 255, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_valid(png, info, PNG_INFO_gAMA) != 0 && png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, 2.0, fileGamma);
    // Gives 7 for an interlaced file and 1 otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Compared while still unsigned, so a huge side cannot turn into a misleading int. 10000 is
    // kept, 10001 becomes -1 and is refused below.
    const int width = width32 <= (png_uint_32)kMaxTexture2DSize ? (int)width32 : -1;
    const int height = height32 <= (png_uint_32)kMaxTexture2DSize ? (int)height32 : -1;
    PixelBufferView view;
    // libpng will write straight into texture memory, so its converted row must be exactly four
    // bytes per pixel: 1200 bytes for a width of 300.
    if (width < 0 || height < 0 || png_get_rowbytes(png, info) != (size_t)width * 4 ||
        !PrepareDecodeTarget(texture, width, height, kTexFormatARGB32) || !texture.GetPixelViewForWrite(view, 0, 0))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // At least one entry is requested because malloc(0) may return null, which would look like a
    // failed allocation.
    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * (size_t)std::max(height, 1)));
    if (rows == nullptr)
        png_error(png, "Out of memory for the row table");
    for (int r = 0; r < height; ++r)
        rows[r] = view.data + (size_t)(height - 1 - r) * view.rowBytes;
    // An interlaced image is completed over several passes across the same rows, so the table and
    // the pixels already written must stay in place between them.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows, nullptr, (png_uint_32)height);
    png_read_end(png, nullptr);
    free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Sets the texture up again without mip maps, whatever it had before.
bool FillPlaceholder(Texture2D& texture)
{
    PixelBufferView view;
    if (!texture.ResetFormatAndSize(8, 8, kTexFormatRGB24, 0, 1, 0) || !texture.GetPixelViewForWrite(view, 0, 0))
        return false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Red stays 255 for both letters, and only green and blue change: W is 255, 255, 255
            // and R is 255, 0, 0. In row 0 columns 3 and 4 are red.
            uint8_t* p = view.data + (size_t)y * view.rowBytes + x * 3;
            const bool red = kPlaceholderRows[y][x] == 'R';
            p[0] = 255, p[1] = red ? 0 : 255, p[2] = red ? 0 : 255;
        }
    return true;
}
} // namespace

bool Texture2D::LoadImageFromMemory(const uint8_t* bytes, size_t size, bool compress, bool makeNoLongerReadable)
{
    // No DXT compressor exists on this platform: a compression request is
    // ignored and the image loads uncompressed.
    (void)compress;
    // Each step runs only if the one before it returned false, so the load fails here only when
    // even the placeholder cannot be set up.
    if (!DecodeJPEGIntoTexture(*this, bytes, size) && !DecodePNGIntoTexture(*this, bytes, size) &&
        !FillPlaceholder(*this))
        return false;
    if (IsDXTTextureFormat(m_TextureFormat))
        return false;
    // Set ahead of the upload call, so that the upload already finds the texture marked as
    // device-only.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_DeviceCopyOnly = true;
    }
    RegenerateMipsAndSend();
    return true;
}
