// Messages for the game's scripts from native code outside the engine (ad,
// analytics and notification plug-ins): posted from any thread, delivered on
// the main thread once per frame by the player loop.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A length and a private NUL-terminated copy of the bytes.
class ScriptMessageString
{
public:
    ScriptMessageString() = default;
    // A length of -1 measures up to the NUL; a null text is the empty string.
    ScriptMessageString(const char* text, int length);
    ScriptMessageString(const ScriptMessageString& other);
    ScriptMessageString(ScriptMessageString&& other) noexcept;
    ScriptMessageString& operator=(ScriptMessageString other) noexcept;
    ~ScriptMessageString();

    const char* c_str() const { return m_Text != nullptr ? m_Text : ""; }
    int32_t length() const { return m_Length; }

private:
    int32_t m_Length = 0;
    char* m_Text = nullptr;
};

struct ScriptMessage
{
    ScriptMessageString objectName; // a scene object's name or "/" path
    ScriptMessageString methodName;
    ScriptMessageString argument;
};

class ScriptMessageQueue
{
public:
    // Appends copies of the messages; any thread.
    void Post(int count, const ScriptMessage* messages);
    // Main thread, once per frame. Holds the queue for the whole pass: other
    // threads' posts wait and go to the next pass, while the main thread's own
    // posts (from a receiver) are delivered in this pass.
    void DeliverAll();

private:
    Mutex m_Mutex;
    std::vector<ScriptMessage, StlAllocator<ScriptMessage, kMemString>> m_Messages;
    // The queue's length, written under the mutex: an empty pass reads it
    // and takes no lock.
    std::atomic<size_t> m_Count{0};
};

// The run's queue, made on first use.
ScriptMessageQueue& ScriptMessageQueueInstance();

// The plug-ins' entry point: three NUL-terminated UTF-8 strings; null is taken
// as empty. Any thread.
extern "C" __attribute__((visibility("default"))) void PostScriptMessage(const char* objectName, const char* methodName,
                                                                         const char* message);
