// Byte sources of sounds.
#include "platform/audio/SoundByteSource.h"

#include <cstring>

namespace qaudio
{
namespace
{
const int kOk = 0;
const int kFileCouldNotSeek = 20;
const int kFileEof = 22;
const int kFileNotFound = 23;
} // namespace

int MemoryByteSource::Read(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    uint32_t n = m_Position < m_Size ? m_Size - m_Position : 0;
    if (n > size)
        n = size;
    if (n > 0)
        memcpy(buffer, m_Data + m_Position, n);
    m_Position += n;
    *bytesRead = n;
    return n < size ? kFileEof : kOk;
}

int MemoryByteSource::Seek(uint32_t position)
{
    if (position > m_Size)
        return kFileCouldNotSeek;
    m_Position = position;
    return kOk;
}

FileByteSource::~FileByteSource()
{
    if (m_File)
        fclose(m_File);
}

int FileByteSource::Open(const std::string& path, uint32_t offset, uint32_t length)
{
    m_File = fopen(path.c_str(), "rb");
    if (!m_File)
        return kFileNotFound;
    if (fseek(m_File, 0, SEEK_END) != 0)
        return kFileCouldNotSeek;
    long end = ftell(m_File);
    if (end < 0 || uint64_t(offset) > uint64_t(end))
        return kFileCouldNotSeek;
    uint64_t available = uint64_t(end) - offset;
    m_Offset = offset;
    m_Size = uint32_t(length == 0 || length > available ? (available > 0xFFFFFFFFu ? 0xFFFFFFFFu : available) : length);
    return fseek(m_File, long(offset), SEEK_SET) == 0 ? kOk : kFileCouldNotSeek;
}

int FileByteSource::Read(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    uint32_t want = m_Position < m_Size ? m_Size - m_Position : 0;
    if (want > size)
        want = size;
    size_t n = want > 0 ? fread(buffer, 1, want, m_File) : 0;
    m_Position += uint32_t(n);
    *bytesRead = uint32_t(n);
    return n < size ? kFileEof : kOk;
}

int FileByteSource::Seek(uint32_t position)
{
    if (position > m_Size || fseek(m_File, long(m_Offset) + long(position), SEEK_SET) != 0)
        return kFileCouldNotSeek;
    m_Position = position;
    return kOk;
}

CallbackByteSource::~CallbackByteSource()
{
    if (m_Open && m_Callbacks.close)
        m_Callbacks.close(m_Handle, m_UserData);
}

int CallbackByteSource::Open(const char* name, bool unicode)
{
    if (!m_Callbacks.open || !m_Callbacks.read)
        return 37; // invalid parameter
    unsigned int size = 0;
    int result = m_Callbacks.open(name, unicode ? 1 : 0, &size, &m_Handle, &m_UserData);
    if (result != kOk)
        return result;
    m_Open = true;
    m_Size = size;
    return kOk;
}

int CallbackByteSource::Read(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    unsigned int n = 0;
    int result = m_Callbacks.read(m_Handle, buffer, size, &n, m_UserData);
    if (n > size)
        n = size;
    m_Position += n;
    *bytesRead = n;
    if (result == kOk && n < size)
        return kFileEof;
    return result;
}

int CallbackByteSource::Seek(uint32_t position)
{
    if (!m_Callbacks.seek)
        return kFileCouldNotSeek;
    int result = m_Callbacks.seek(m_Handle, position, m_UserData);
    if (result == kOk)
        m_Position = position;
    return result;
}
} // namespace qaudio
