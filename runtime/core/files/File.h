// A logged file handle over C standard I/O with a tracked position and an
// open that can retry while another process still holds the file.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// Open kinds, mapped to the fopen modes "rb", "wb", "r+b" and "ab".
enum FilePermission
{
    kReadPermission = 0,
    kWritePermission = 1,
    kReadWritePermission = 2,
    kAppendPermission = 3,
};

// Bits of File::Open's flags.
enum FileOpenFlags
{
    kSilentReturnOnOpenFail = 1,
    kRetryOnOpenFail = 2,
};

// fopen on MakeAbsolutePath (path) with the kind's mode; null for an unknown kind.
FILE* OpenStdioFile(std::string_view path, int kind);

class File
{
public:
    File() = default;
    // Releases the path only: owners close first.
    ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(std::string_view path, int kind, int flags);
    // False when the stream could not be closed cleanly, which is where
    // buffered data that did not fit on the disk shows up.
    bool Close();

    int ReadNext(void* buffer, size_t length);
    int Read(int32_t offset, void* buffer, size_t length);
    bool Write(const void* data, size_t length);
    bool WriteAt(int32_t offset, const void* data, size_t length);

    // An exclusive advisory lock (flock) on the open file, taken without
    // waiting; it ends with Close. Other processes, and other opens of the
    // same file, see the file as locked (IsPathLockedRecursive).
    bool TryLockExclusive();
    // Flushes what was written and waits until the device holds it, so that
    // a file moved into place afterwards is never found short after a crash.
    bool Sync();

    bool IsOpen() const { return m_Stream != nullptr; }
    // -1 after a failed positioned access: the next one seeks again.
    int32_t GetPosition() const { return m_Position; }
    const EngineString& GetPath() const { return m_Path; }
    FILE* GetStream() const { return m_Stream; }

private:
    bool SeekForPositionedAccess(int32_t offset);
    int ReadAtCurrentPosition(void* buffer, size_t length, bool forgetPositionOnError);
    bool WriteAtCurrentPosition(const void* data, size_t length, bool forgetPositionOnError);

    int32_t m_Position = 0;
    EngineString m_Path;
    FILE* m_Stream = nullptr;
};
