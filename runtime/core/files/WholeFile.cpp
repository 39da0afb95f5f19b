// Whole-file helpers over C standard I/O.
#include "runtime/core/files/WholeFile.h"

#include "runtime/core/files/File.h"

#include <sys/stat.h>

// The size of an open stream, leaving it positioned at the start; -1 on
// failure. Only regular files have a size: a directory opens for reading
// but seeks to a bogus end, which must not become a giant allocation.
static long StreamSize(FILE* stream)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    if (fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long size = ftell(stream);
    if (size < 0 || fseek(stream, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

int FileSizeOfPath(std::string_view path)
{
    FILE* stream = OpenStdioFile(path, kReadPermission);
    if (!stream)
        return 0;
    long size = StreamSize(stream);
    fclose(stream);
    return size < 0 ? 0 : (int)size;
}

bool ReadWholeFileToString(std::string_view path, EngineString& contents)
{
    FILE* stream = OpenStdioFile(path, kReadPermission);
    if (!stream)
        return false;
    long size = StreamSize(stream);
    bool ok = size >= 0;
    if (ok)
    {
        contents.resize((size_t)size);
        ok = fread(contents.data(), 1, (size_t)size, stream) == (size_t)size;
        if (!ok)
            contents.clear();
    }
    fclose(stream);
    return ok;
}

bool ReadFileToBuffer(std::string_view path, void* buffer, size_t length)
{
    FILE* stream = OpenStdioFile(path, kReadPermission);
    if (!stream)
        return false;
    long size = StreamSize(stream);
    bool ok = size >= 0 && (size_t)size >= length && fread(buffer, 1, length, stream) == length;
    fclose(stream);
    return ok;
}

bool WriteBufferToFile(std::string_view path, const void* data, size_t length)
{
    File file;
    if (!file.Open(path, kWritePermission, 0))
        return false;
    bool written = file.Write(data, length);
    bool closed = file.Close();
    return written && closed;
}
