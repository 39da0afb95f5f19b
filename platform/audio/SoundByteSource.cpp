// Byte sources of sounds.
#include "platform/audio/SoundByteSource.h"

#include <cstring>

namespace qaudio
{
// Serves a sound's bytes in order from memory, a window of a file or the caller's callbacks,
// behind one Read and Seek. Read drains bytes put back by Unread, then asks the derived class's
// ReadSource for the rest; Seek goes through SeekSource. The base alone keeps m_Position, which
// counts bytes handed to the caller, while each derived class tracks or delegates its own place.
// FileByteSource and CallbackByteSource need a successful Open before reads.
int SoundByteSource::Read(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t given = m_UnreadSize - m_UnreadUsed;
    if (given > size)
        given = size;
    if (given > 0)
    {
        memcpy(out, m_Unread + m_UnreadUsed, given);
        m_UnreadUsed += given;
        m_Position += given;
    }
    // Put-back bytes alone can meet the request, and a zero-byte read ends here too, so the source
    // isn't asked for nothing.
    if (given == size)
    {
        *bytesRead = size;
        return kOk;
    }
    uint32_t more = 0;
    int result = ReadSource(out + given, size - given, &more);
    if (more > size - given)
        more = size - given;
    m_Position += more;
    *bytesRead = given + more;
    // A short read that claims success becomes the end of the bytes; kNotReady passes through with
    // its partial count.
    if (result == kOk && given + more < size)
        return kFileEof;
    return result;
}

int SoundByteSource::Seek(uint32_t position)
{
    // A refused seek changes nothing here, so OpenSoundDecoder can still hand its probed bytes to
    // Unread.
    int result = SeekSource(position);
    if (result == kOk)
    {
        m_UnreadSize = m_UnreadUsed = 0;
        m_Position = position;
    }
    return result;
}

bool SoundByteSource::Unread(const void* bytes, uint32_t size)
{
    // Refuses to overwrite put-back bytes not yet read, or to take m_Position below zero, where it
    // would wrap.
    if (size > kMaxUnread || m_UnreadUsed != m_UnreadSize || size > m_Position)
        return false;
    memcpy(m_Unread, bytes, size);
    m_UnreadSize = size;
    m_UnreadUsed = 0;
    m_Position -= size;
    return true;
}

int MemoryByteSource::ReadSource(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    uint32_t n = m_Offset < m_Size ? m_Size - m_Offset : 0;
    if (n > size)
        n = size;
    if (n > 0)
        memcpy(buffer, m_Data + m_Offset, n);
    m_Offset += n;
    *bytesRead = n;
    // With 8 bytes, two reads of 4 both answer kOk; the third gives 0 bytes and kFileEof.
    return n < size ? kFileEof : kOk;
}

int MemoryByteSource::SeekSource(uint32_t position)
{
    if (position > m_Size)
        return kFileCouldNotSeek;
    m_Offset = position;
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
    // A failure from here on leaves m_File set, and the destructor closes it.
    if (fseek(m_File, 0, SEEK_END) != 0)
        return kFileCouldNotSeek;
    long end = ftell(m_File);
    if (end < 0 || uint64_t(offset) > uint64_t(end))
        return kFileCouldNotSeek;
    uint64_t available = uint64_t(end) - offset;
    m_Offset = offset;
    // In a 1000-byte file at offset 200, length 0 or 900 gives 800 and length 300 gives 300.
    m_Size = uint32_t(length == 0 || length > available ? (available > 0xFFFFFFFFu ? 0xFFFFFFFFu : available) : length);
    return fseek(m_File, long(offset), SEEK_SET) == 0 ? kOk : kFileCouldNotSeek;
}

int FileByteSource::ReadSource(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    uint32_t want = m_At < m_Size ? m_Size - m_At : 0;
    if (want > size)
        want = size;
    size_t n = want > 0 ? fread(buffer, 1, want, m_File) : 0;
    m_At += uint32_t(n);
    *bytesRead = uint32_t(n);
    return n < size ? kFileEof : kOk;
}

int FileByteSource::SeekSource(uint32_t position)
{
    // Positions count from the window's start; its end is a valid position.
    if (position > m_Size || fseek(m_File, long(m_Offset) + long(position), SEEK_SET) != 0)
        return kFileCouldNotSeek;
    m_At = position;
    return kOk;
}

CallbackByteSource::~CallbackByteSource()
{
    // Close is optional and runs only after an open that succeeded.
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

int CallbackByteSource::ReadSource(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    unsigned int n = 0;
    int result = m_Callbacks.read(m_Handle, buffer, size, &n, m_UserData);
    if (n > size)
        n = size;
    *bytesRead = n;
    if (result == kOk && n < size)
        return kFileEof;
    return result;
}

int CallbackByteSource::SeekSource(uint32_t position)
{
    // Seek is optional too; without it OpenSoundDecoder falls back on Unread.
    if (!m_Callbacks.seek)
        return kFileCouldNotSeek;
    return m_Callbacks.seek(m_Handle, position, m_UserData);
}
} // namespace qaudio
