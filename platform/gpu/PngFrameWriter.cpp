/*
 * Encodes RGBA8 pixels as PNG files, either at a path the caller names or as the next numbered
 * frame in a shared folder. WritePresentedFrame takes its number under the mutex and then calls
 * WritePngRGBA without holding it, so encoding and disk time block no other caller on that lock.
 * WritePngRGBA puts the row pointers in order and hands them to WriteRows, where libpng may jump
 * out on an error. Setting the folder comes before writing frames; it restarts the numbering and
 * clears the failure that FailedPresentedFrame returns.
 */
#include "platform/gpu/PngFrameWriter.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace
{
std::mutex gFolderMutex;
std::string gFolder;
int gNextFrame = 0;
std::string gFirstFailure;

// libpng reports errors by longjmp: keep the objects that need destroying
// out of the function that calls setjmp.
bool WriteRows(FILE* file, int width, int height, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 at first and non-zero when a libpng call below jumps back here; png and
    // info were set before it, so both are still valid for the clean-up.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    // A player writing its frames writes one a present: zlib's fastest level
    // without row filters encodes a frame about five times faster than the
    // defaults, for files about a quarter larger.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void SetReason(std::string* reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
}
} // namespace

bool WritePngRGBA(const std::string& path, int width, int height, const uint8_t* pixels, PngRowOrder order,
                  std::string* reason)
{
    if (width <= 0 || height <= 0 || !pixels)
    {
        SetReason(reason, "no pixels");
        return false;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
    {
        SetReason(reason, strerror(errno));
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        // For bottom-first input of height 4, PNG row 0 points at memory row 3 and PNG row 3 at
        // memory row 0, so the flip copies no pixels.
        const int row = order == kPngRowsTopFirst ? y : height - 1 - y;
        rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(row) * width * 4);
    }
    // libpng's own stream errors leave errno as the failing write set it.
    errno = 0;
    bool written = WriteRows(file, width, height, rows.data());
    int error = errno;
    if (fclose(file) != 0)
    {
        // fclose flushes the last buffered bytes and can fail after writes that seemed to work. An
        // earlier write's error is kept, as it is the first cause.
        if (written || error == 0)
            error = errno;
        written = false;
    }
    if (!written)
    {
        SetReason(reason, error != 0 ? strerror(error) : "the image could not be encoded");
        remove(path.c_str());
    }
    return written;
}

bool SetPresentedFrameFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gFolderMutex);
    gFolder.clear();
    gNextFrame = 0;
    gFirstFailure.clear();
    if (folder.empty())
        return true;
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code || !std::filesystem::is_directory(folder, code))
        return false;
    gFolder = folder;
    return true;
}

const std::string& GetPresentedFrameFolder()
{
    return gFolder;
}

bool IsWritingPresentedFrames()
{
    std::lock_guard<std::mutex> lock(gFolderMutex);
    return !gFolder.empty();
}

bool WritePresentedFrame(int width, int height, const uint8_t* pixels, PngRowOrder order)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(gFolderMutex);
        if (gFolder.empty())
            return false;
        char name[32];
        // The number is used up even if the write then fails, so a lost frame leaves a gap in the
        // names.
        snprintf(name, sizeof(name), "frame%05d.png", gNextFrame++);
        path = (std::filesystem::path(gFolder) / name).string();
    }
    std::string reason;
    if (WritePngRGBA(path, width, height, pixels, order, &reason))
        return true;
    std::lock_guard<std::mutex> lock(gFolderMutex);
    if (gFirstFailure.empty())
        gFirstFailure = path + ": " + reason;
    return false;
}

std::string FailedPresentedFrame()
{
    std::lock_guard<std::mutex> lock(gFolderMutex);
    return gFirstFailure;
}
