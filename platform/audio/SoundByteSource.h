// Where a sound's encoded bytes come from: a block of memory, a file (or a
// window of one, for streamed-resource files), or the caller's four file
// callbacks. Read answers 0, 22 at the end of the bytes (with what was read)
// or 54 when the callbacks have nothing yet; Seek answers 20 when refused.
#pragma once

#include "platform/audio/AudioKitTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace qaudio
{
// The kit's result codes as the byte sources and decoders pass them among
// themselves (plain ints, the numbers the public results carry).
inline constexpr int kOk = 0;
inline constexpr int kFileCouldNotSeek = 20;
inline constexpr int kFileEof = 22;
inline constexpr int kFileNotFound = 23;
inline constexpr int kFormat = 25;
inline constexpr int kMemory = 43;
inline constexpr int kNotReady = 54;

class SoundByteSource
{
public:
    virtual ~SoundByteSource() = default;
    // Bytes given back by Unread come first.
    int Read(void* buffer, uint32_t size, uint32_t* bytesRead);
    int Seek(uint32_t position);
    // The byte count, as the opener announced it (an estimate for downloads).
    virtual uint32_t Size() const = 0;
    uint32_t Position() const { return m_Position; }
    // Puts back the bytes just read (a probe of the first bytes of a source
    // that cannot seek back); at most kMaxUnread.
    static const uint32_t kMaxUnread = 2048;
    bool Unread(const void* bytes, uint32_t size);

protected:
    virtual int ReadSource(void* buffer, uint32_t size, uint32_t* bytesRead) = 0;
    virtual int SeekSource(uint32_t position) = 0;

private:
    uint32_t m_Position = 0;
    uint8_t m_Unread[kMaxUnread];
    uint32_t m_UnreadSize = 0;
    uint32_t m_UnreadUsed = 0;
};

class MemoryByteSource : public SoundByteSource
{
public:
    MemoryByteSource(const void* data, uint32_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(size) {}
    int ReadSource(void* buffer, uint32_t size, uint32_t* bytesRead) override;
    int SeekSource(uint32_t position) override;
    uint32_t Size() const override { return m_Size; }

private:
    uint32_t m_Offset = 0;
    const uint8_t* m_Data;
    uint32_t m_Size;
};

class FileByteSource : public SoundByteSource
{
public:
    ~FileByteSource() override;
    // A window of [offset, offset + length) of the file; length 0 runs to its end.
    int Open(const std::string& path, uint32_t offset, uint32_t length);
    int ReadSource(void* buffer, uint32_t size, uint32_t* bytesRead) override;
    int SeekSource(uint32_t position) override;
    uint32_t Size() const override { return m_Size; }

private:
    FILE* m_File = nullptr;
    uint32_t m_Offset = 0;
    uint32_t m_Size = 0;
    uint32_t m_At = 0;
};

// The caller's file callbacks, with the kit's signatures.
struct SoundFileCallbacks
{
    FileOpenCallback open = nullptr;
    FileCloseCallback close = nullptr;
    FileReadCallback read = nullptr;
    FileSeekCallback seek = nullptr;
};

class CallbackByteSource : public SoundByteSource
{
public:
    explicit CallbackByteSource(const SoundFileCallbacks& callbacks) : m_Callbacks(callbacks) {}
    ~CallbackByteSource() override;
    int Open(const char* name, bool unicode);
    int ReadSource(void* buffer, uint32_t size, uint32_t* bytesRead) override;
    int SeekSource(uint32_t position) override;
    uint32_t Size() const override { return m_Size; }

private:
    SoundFileCallbacks m_Callbacks;
    void* m_Handle = nullptr;
    void* m_UserData = nullptr;
    uint32_t m_Size = 0;
    bool m_Open = false;
};
} // namespace qaudio
