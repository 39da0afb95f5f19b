// File handle: open with retries, sequential and positioned reads and writes.
#include "runtime/core/files/File.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Thread.h"

#include <sys/file.h>
#include <unistd.h>

static const int kOpenAttempts = 5;
static const double kOpenRetryDelaySeconds = 0.2;

FILE* OpenStdioFile(std::string_view path, int kind)
{
    static const char* const kModes[] = { "rb", "wb", "r+b", "ab" };
    if (kind < kReadPermission || kind > kAppendPermission)
        return nullptr;
    return fopen(MakeAbsolutePath(path).c_str(), kModes[kind]);
}

bool File::Open(std::string_view path, int kind, int flags)
{
    Close();
    m_Path.assign(path);

    int attempts = (flags & kRetryOnOpenFail) ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::SleepSeconds(kOpenRetryDelaySeconds);
        m_Stream = OpenStdioFile(m_Path, kind);
        if (m_Stream)
        {
            m_Position = kind == kAppendPermission ? (int32_t)ftell(m_Stream) : 0;
            return true;
        }
    }

    if (!(flags & kSilentReturnOnOpenFail))
    {
        TempString message("Failed to open file at path: ");
        message += m_Path;
        LogString(kLogModeError, message.c_str());
    }
    return false;
}

bool File::TryLockExclusive()
{
    return m_Stream != nullptr && flock(fileno(m_Stream), LOCK_EX | LOCK_NB) == 0;
}

bool File::Sync()
{
    return m_Stream != nullptr && fflush(m_Stream) == 0 && fsync(fileno(m_Stream)) == 0;
}

bool File::Close()
{
    bool closed = true;
    if (m_Stream)
    {
        // A failed write or flush, including one that a flush of every
        // stream made elsewhere, leaves only the error flag behind.
        bool failedEarlier = ferror(m_Stream) != 0;
        if (fclose(m_Stream) != 0 || failedEarlier)
        {
            TempString message("Closing file ");
            message += m_Path;
            LogString(kLogModeError, message.c_str());
            closed = false;
        }
        m_Stream = nullptr;
    }
    EngineString().swap(m_Path);
    return closed;
}

bool File::SeekForPositionedAccess(int32_t offset)
{
    // A negative offset is never valid, and must not match the unknown position -1.
    if (offset == m_Position && offset >= 0)
        return true;
    if (fseek(m_Stream, offset, SEEK_SET) != 0)
    {
        m_Position = -1;
        return false;
    }
    m_Position = offset;
    return true;
}

int File::ReadAtCurrentPosition(void* buffer, size_t length, bool forgetPositionOnError)
{
    size_t count = fread(buffer, 1, length, m_Stream);
    if (count != length && ferror(m_Stream))
    {
        // The error flag is sticky; clear it so that a later read at the end
        // of the file is not mistaken for another failure.
        clearerr(m_Stream);
        if (forgetPositionOnError)
            m_Position = -1;
        return 0;
    }
    m_Position += (int32_t)count;
    return (int)count;
}

bool File::WriteAtCurrentPosition(const void* data, size_t length, bool forgetPositionOnError)
{
    if (fwrite(data, 1, length, m_Stream) != length)
    {
        // The error flag stays set: the close reports that the file is incomplete.
        if (forgetPositionOnError)
            m_Position = -1;
        return false;
    }
    m_Position += (int32_t)length;
    return true;
}

int File::ReadNext(void* buffer, size_t length)
{
    if (!m_Stream)
    {
        LogString(kLogModeError, "Reading failed because the file was not opened");
        return 0;
    }
    return ReadAtCurrentPosition(buffer, length, false);
}

int File::Read(int32_t offset, void* buffer, size_t length)
{
    if (!m_Stream)
    {
        LogString(kLogModeError, "Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekForPositionedAccess(offset))
        return 0;
    return ReadAtCurrentPosition(buffer, length, true);
}

bool File::Write(const void* data, size_t length)
{
    if (!m_Stream)
    {
        LogString(kLogModeError, "Writing failed because the file was not opened");
        return false;
    }
    return WriteAtCurrentPosition(data, length, false);
}

bool File::WriteAt(int32_t offset, const void* data, size_t length)
{
    if (!m_Stream)
    {
        LogString(kLogModeError, "Writing failed because the file was not opened");
        return false;
    }
    if (!SeekForPositionedAccess(offset))
        return false;
    return WriteAtCurrentPosition(data, length, true);
}
