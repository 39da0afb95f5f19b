// The cache folder lives as long as the process once set up. A set-up that
// fails keeps the folder of an earlier one: only the binaries flag of the new
// device goes off.
#include "runtime/gfx/gles/ShaderCacheGLES.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/File.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/utility/MurmurHash.h"
#include "runtime/device/ApplicationPaths.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace
{
const char kShaderCacheFolderName[] = "/QortaShaderCache/";
// Renderers whose program binaries do not survive being read back.
const char* const kRenderersWithoutBinaries[] = {"Immersion", "GC1000"};
const uint64_t kDigestSeeds[2] = {0x5148414445524341ull, 0x51524f4752414d53ull};
const size_t kFormatWordSize = sizeof(uint32_t);
// Drivers' program binaries run to a few megabytes; a larger file is damage
// (or planted) and would be read whole before the driver refuses it.
const off_t kMaxProgramBinaryFileSize = off_t(64) << 20;

// Set up on the thread that owns the GL context, read there for every binary
// file, cleared from the main thread by scripts: the string is only touched
// under the lock, and clears do not overlap.
Mutex gShaderCacheFolderMutex;
Mutex gShaderCacheClearMutex;
char* gShaderCacheFolder = nullptr;

bool DriverHasProgramBinaries()
{
    const GlesExtensionTable* table = gActiveGlesExtensionTable;
    if (table == nullptr || table->entries[kGlesGetProgramBinary] == nullptr ||
        table->entries[kGlesProgramBinary] == nullptr)
        return false;
    GLint formats = 0;
    GL().glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

std::string_view WithoutTrailingSlash(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}
} // namespace

bool SetUpShaderCache()
{
    return SetUpShaderCacheAt(TemporaryCachePath());
}

bool SetUpShaderCacheAt(std::string_view cacheRoot)
{
    for (const char* renderer : kRenderersWithoutBinaries)
        if (FindInRendererName(renderer, 0, int(std::strlen(renderer))) >= 0)
            return false;
    if (!DriverHasProgramBinaries())
        return false;
    // Without a cache root the folder would sit at the file-system root, and
    // clearing the cache deletes its folder recursively.
    if (cacheRoot.empty())
        return false;

    EngineString folder(cacheRoot);
    folder += kShaderCacheFolderName;
    {
        Mutex::AutoLock lock(gShaderCacheFolderMutex);
        std::free(gShaderCacheFolder);
        gShaderCacheFolder = strdup(folder.c_str());
    }
    // A folder that cannot be made shows up as binary files that cannot be
    // written, which programs skip.
    if (!IsExistingDirectory(folder))
        CreateDirectoryRecursive(WithoutTrailingSlash(folder));
    return true;
}

void ClearShaderCache()
{
    Mutex::AutoLock clearing(gShaderCacheClearMutex);
    const EngineString folderWithSlash = ShaderCacheFolder();
    if (folderWithSlash.empty())
        return;
    const std::string_view folder = WithoutTrailingSlash(folderWithSlash);
    DeleteTreeAtPath(folder);
    CreateDirectoryRecursive(folder);
}

EngineString ShaderCacheFolder()
{
    Mutex::AutoLock lock(gShaderCacheFolderMutex);
    return gShaderCacheFolder != nullptr ? EngineString(gShaderCacheFolder) : EngineString();
}

void ResetShaderCacheFolder()
{
    Mutex::AutoLock lock(gShaderCacheFolderMutex);
    std::free(gShaderCacheFolder);
    gShaderCacheFolder = nullptr;
}

int FindInRendererName(const char* needle, int start, int needleLength)
{
    const std::string& renderer = GetGfxCaps().rendererName;
    if (start < 0 || size_t(start) > renderer.size() || needleLength < 0)
        return -1;
    if (needleLength == 0)
        return start;
    const size_t found = renderer.find(needle, size_t(start), size_t(needleLength));
    return found == std::string::npos ? -1 : int(found);
}

EngineString ProgramBinaryPath(std::string_view vertexText, std::string_view fragmentText)
{
    // The vertex length goes first so that moving text between the stages
    // changes the digest.
    EngineString both = std::to_string(vertexText.size()).c_str();
    both += ':';
    both += vertexText;
    both += fragmentText;
    char digest[33];
    std::snprintf(digest, sizeof(digest), "%016llx%016llx",
                  (unsigned long long)MurmurHash64A(both.data(), both.size(), kDigestSeeds[0]),
                  (unsigned long long)MurmurHash64A(both.data(), both.size(), kDigestSeeds[1]));
    return ShaderCacheFolder() + digest;
}

bool ParseProgramBinary(const void* data, size_t length, ProgramBinary& binary)
{
    if (length < kFormatWordSize)
        return false;
    std::memcpy(&binary.format, data, kFormatWordSize);
    binary.bytes.assign(static_cast<const char*>(data) + kFormatWordSize, length - kFormatWordSize);
    return true;
}

bool ReadProgramBinaryFile(std::string_view path, ProgramBinary& binary)
{
    struct stat status;
    if (stat(MakeAbsolutePath(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxProgramBinaryFileSize)
        return false;
    EngineString contents;
    if (!ReadWholeFileToString(path, contents))
        return false;
    return ParseProgramBinary(contents.data(), contents.size(), binary);
}

bool WriteProgramBinaryFile(std::string_view path, uint32_t format, const void* bytes, size_t length)
{
    // A cache file that cannot be written costs a compile next time, nothing more.
    File file;
    if (!file.Open(path, kWritePermission, kSilentReturnOnOpenFail))
        return false;
    const bool written = file.Write(&format, kFormatWordSize) && file.Write(bytes, length);
    return file.Close() && written;
}
