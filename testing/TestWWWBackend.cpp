// The received bytes grow under the back end's lock, as the network back
// end's buffer does; FeedWebStream reads them under the same lock.
#include "testing/TestWWWBackend.h"

#include "runtime/serialize/WebStream.h"

#include <algorithm>
#include <random>

// Imitates a download by growing a byte string and notifying the stream after each step.
// DeliverNow appends bytes and shows them at once, while Preload stores them hidden and Reveal
// moves the visible length forward. Both change the buffer under m_Mutex, leave the lock scope,
// then call FeedWebStream; for status 1 they set m_Finished first, so the last feed already sees a
// finished transfer.
TestWWWBackend::TestWWWBackend(const std::string& url, bool cached, int cacheVersion, uint32_t expectedCrc)
    : WWW(cached, cacheVersion, expectedCrc), m_UrlText(url)
{
    SetUrl(url);
}

TestWWWBackend::~TestWWWBackend()
{
    // The delivery thread uses this object, and destroying a std::thread that is still joinable
    // ends the process.
    Join();
}

void TestWWWBackend::DeliverNow(const std::string& bytes, int status)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // Drops preloaded bytes not yet revealed, so the new ones follow directly on the visible
        // ones.
        m_Received.resize(m_Visible);
        m_Received += bytes;
        m_Visible = m_Received.size();
    }
    if (status == 1)
        m_Finished = true;
    FeedWebStream(status);
}

void TestWWWBackend::Preload(const std::string& bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Received = bytes;
    m_Visible = 0;
}

void TestWWWBackend::Reveal(size_t length, int status)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // With 10 bytes stored and 8 visible, revealing 5 stops at 10.
        m_Visible = std::min(m_Visible + length, m_Received.size());
    }
    if (status == 1)
        m_Finished = true;
    FeedWebStream(status);
}

void TestWWWBackend::DeliverInPieces(const std::string& bytes, const std::vector<size_t>& pieceSizes)
{
    m_Thread = std::thread([this, bytes, pieceSizes] {
        size_t offset = 0;
        for (size_t piece : pieceSizes)
        {
            DeliverNow(bytes.substr(offset, piece), 0);
            offset += piece;
        }
        // Sends what the pieces left over, possibly nothing. Their sizes must not add up to more
        // than the length, or substr throws.
        DeliverNow(bytes.substr(offset), 1);
    });
}

void TestWWWBackend::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

bool TestWWWBackend::WaitForCompletion()
{
    Join();
    if (WebStream* stream = GetWebStream())
    {
        stream->WaitAndUpdate();
        return true;
    }
    return false;
}

WWWHeaders& TestWWWBackend::LastHeaders()
{
    static WWWHeaders headers;
    return headers;
}

WWW* TestWWWBackend::Create(const char* url, const void*, int, const WWWHeaders& headers, bool cached,
                            int cacheVersion, uint32_t expectedCrc)
{
    LastHeaders() = headers;
    return new TestWWWBackend(url, cached, cacheVersion, expectedCrc);
}

std::vector<size_t> FixedPieces(size_t total, size_t piece)
{
    // piece must be above 0 for the loop to advance; 10 bytes in fours give 4, 4, 2.
    std::vector<size_t> pieces;
    for (size_t offset = 0; offset < total; offset += piece)
        pieces.push_back(std::min(piece, total - offset));
    return pieces;
}

std::vector<size_t> RandomPieces(size_t total, size_t largest, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<size_t> pieces;
    for (size_t offset = 0; offset < total;)
    {
        // Adding 1 rules out empty pieces; largest must be at least 1 for the remainder.
        size_t piece = std::min<size_t>(1 + random() % largest, total - offset);
        pieces.push_back(piece);
        offset += piece;
    }
    return pieces;
}
