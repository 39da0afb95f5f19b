// PNG and JPEG encoders: the view is converted into a tightly packed RGB or
// RGBA image first, then handed to the library row by row from the top.
#include "runtime/gfx/image/ImageEncoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace
{
// Encodes a pixel view as PNG or JPEG and appends the result to the caller's array. Both encoders
// first make a packed copy, then drive the library through callbacks that end in
// AppendEncodedBytes. Rows are sent from the last to the first, so the last row in memory becomes
// the top of the picture. Library errors jump back into the encoder, which frees its library
// objects and returns false; bytes appended before the error stay in the array.
const int kPngInitialReserve = 4096;
const size_t kJpegChunkBytes = 0xFFFF;

void AppendEncodedBytes(DynamicArray<uint8_t>& bytes, const uint8_t* data, size_t count)
{
    const size_t size = bytes.size();
    // At least doubling keeps many small appends cheap. With 4000 bytes in a capacity of 4096,
    // adding 200 reserves 8192, while adding 10000 reserves 14000.
    if (size + count > bytes.capacity())
        bytes.reserve(std::max(bytes.capacity() * 2, size + count));
    bytes.resize(size + count);
    memcpy(bytes.data() + size, data, count);
}

// A packed copy of the view in the given 3- or 4-byte format.
std::vector<uint8_t> PackedCopy(const PixelBufferView& view, TextureFormat format)
{
    const int bpp = BytesPerPixelForFormat(format);
    std::vector<uint8_t> pixels((size_t)view.width * view.height * bpp);
    PixelBufferView packed;
    PixelBufferView::Set(packed, view.width, view.height, view.width * bpp, format, pixels.data());
    // Both views have the same size, so mode 0 converts without scaling. The vector starts zeroed,
    // so a pixel the blit leaves alone is encoded as zero.
    PixelBufferView::BlitInto(packed, view, 0);
    return pixels;
}

void PngAppendWriteCallback(png_structp png, png_bytep data, png_size_t length)
{
    AppendEncodedBytes(*static_cast<DynamicArray<uint8_t>*>(png_get_io_ptr(png)), data, length);
}

// Output goes straight into the array, so there is nothing to flush. Passing null instead would
// select libpng's default flush, which treats the io pointer as a FILE.
void PngFlushNothing(png_structp) {}

struct JpegDestination
{
    // Must stay the first member: libjpeg holds only a pointer to it, and the callbacks cast that
    // back to the whole struct.
    jpeg_destination_mgr pub;
    DynamicArray<uint8_t>* bytes;
    uint8_t buffer[kJpegChunkBytes];
};

void JpegInitDestination(j_compress_ptr cinfo)
{
    JpegDestination* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kJpegChunkBytes;
}

// libjpeg calls this when the buffer is full and expects all of it to be taken, whatever
// free_in_buffer says. Returning TRUE lets compression go on; FALSE would suspend it.
boolean JpegEmptyOutputBuffer(j_compress_ptr cinfo)
{
    JpegDestination* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    AppendEncodedBytes(*dest->bytes, dest->buffer, kJpegChunkBytes);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kJpegChunkBytes;
    return TRUE;
}

// Runs from jpeg_finish_compress and writes the partly filled last chunk: with 65000 bytes still
// free, 535 are appended.
void JpegTermDestination(j_compress_ptr cinfo)
{
    JpegDestination* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    AppendEncodedBytes(*dest->bytes, dest->buffer, kJpegChunkBytes - dest->pub.free_in_buffer);
}

struct JpegEncodeErrors
{
    // First member for the same reason as in JpegDestination: JpegEncodeErrorExit casts cinfo->err
    // back.
    jpeg_error_mgr pub;
    jmp_buf escape;
};

// libjpeg requires that this handler not return, and its default one ends the process. The jump
// lands at the setjmp in EncodeJPG.
[[noreturn]] void JpegEncodeErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegEncodeErrors*>(cinfo->err)->escape, 1);
}
} // namespace

bool EncodePNG(const PixelBufferView& view, DynamicArray<uint8_t>& bytes)
{
    if (view.data == nullptr || view.width <= 0 || view.height <= 0)
        return false;
    // These formats have no alpha and are written with three channels; every other format is
    // widened to RGBA.
    const bool rgb = view.format == kTexFormatRGB24 || view.format == kTexFormatRGB565 || view.format == kTexFormatBGR24;
    const TextureFormat format = rgb ? kTexFormatRGB24 : kTexFormatRGBA32;
    std::vector<uint8_t> pixels = PackedCopy(view, format);
    const size_t rowBytes = (size_t)view.width * BytesPerPixelForFormat(format);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first and nonzero when a later libpng call fails. The pixel vector is
    // built before this point, so the return below still destroys it properly.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    bytes.reserve(std::max<size_t>(bytes.capacity(), kPngInitialReserve));
    png_set_write_fn(png, &bytes, PngAppendWriteCallback, PngFlushNothing);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, (png_uint_32)view.width, (png_uint_32)view.height, 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = view.height - 1; row >= 0; --row)
        png_write_row(png, pixels.data() + (size_t)row * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !bytes.empty();
}

bool EncodeJPG(const PixelBufferView& view, DynamicArray<uint8_t>& bytes, int quality)
{
    if (view.data == nullptr || view.width <= 0 || view.height <= 0)
        return false;
    // libjpeg-turbo takes red first.
    std::vector<uint8_t> pixels = PackedCopy(view, kTexFormatRGB24);
    const size_t rowBytes = (size_t)view.width * 3;

    jpeg_compress_struct cinfo;
    JpegEncodeErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegEncodeErrorExit;
    // Assigned after setjmp, so it must be volatile to hold a defined value after the jump.
    // Starting at null makes the delete harmless when the error comes before the allocation.
    JpegDestination* volatile destination = nullptr;
    if (setjmp(errors.escape))
    {
        jpeg_destroy_compress(&cinfo);
        delete destination;
        return false;
    }
    jpeg_create_compress(&cinfo);
    destination = new JpegDestination();
    destination->bytes = &bytes;
    destination->pub.init_destination = JpegInitDestination;
    destination->pub.empty_output_buffer = JpegEmptyOutputBuffer;
    destination->pub.term_destination = JpegTermDestination;
    cinfo.dest = &destination->pub;
    cinfo.image_width = (JDIMENSION)view.width;
    cinfo.image_height = (JDIMENSION)view.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Reads in_color_space, so that has to be set first, and it resets the quality settings, so
    // jpeg_set_quality must follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, FALSE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int row = view.height - 1; row >= 0; --row)
    {
        JSAMPROW line = pixels.data() + (size_t)row * rowBytes;
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    // Calls JpegTermDestination, so the destination must live until this returns.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    delete destination;
    return !bytes.empty();
}

bool WritePNGFile(const PixelBufferView& view, const char* path)
{
    DynamicArray<uint8_t> bytes;
    if (!EncodePNG(view, bytes))
        return false;
    // Opened only after encoding succeeded, so a failed encode does not truncate an existing file.
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result also
    // reports buffered data that could not be written.
    return fclose(file) == 0 && written;
}
