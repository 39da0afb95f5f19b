// The plug-in message queue and its delivery pass. Delivery walks the queue by
// index and re-reads its length before every message, because a receiver on
// the main thread may append to the very queue being delivered (the mutex is
// recursive); it re-reads the entry after each call for the same reason.
#include "runtime/scripting/ScriptMessageQueue.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/SendScriptMessage.h"

#include <cstring>
#include <utility>

namespace
{
const char kObjectNotFoundText[] = "SendMessage: object %s not found!\n";
const char kNoReceiverText[] = "SendMessage: object %s does not have receiver for function %s!\n";
} // namespace

ScriptMessageString::ScriptMessageString(const char* text, int length)
{
    if (text == nullptr)
        return;
    const size_t size = length < 0 ? strlen(text) : (size_t)length;
    m_Text = static_cast<char*>(QORTA_MALLOC(kMemString, size + 1));
    if (m_Text == nullptr)
        return; // the allocator reported it; the message carries an empty string
    memcpy(m_Text, text, size);
    m_Text[size] = '\0';
    m_Length = (int32_t)size;
}

ScriptMessageString::ScriptMessageString(const ScriptMessageString& other)
    : ScriptMessageString(other.m_Text, other.m_Length)
{
}

ScriptMessageString::ScriptMessageString(ScriptMessageString&& other) noexcept
    : m_Length(std::exchange(other.m_Length, 0))
    , m_Text(std::exchange(other.m_Text, nullptr))
{
}

ScriptMessageString& ScriptMessageString::operator=(ScriptMessageString other) noexcept
{
    std::swap(m_Length, other.m_Length);
    std::swap(m_Text, other.m_Text);
    return *this;
}

ScriptMessageString::~ScriptMessageString()
{
    if (m_Text != nullptr)
        QORTA_FREE(kMemString, m_Text);
}

void ScriptMessageQueue::Post(int count, const ScriptMessage* messages)
{
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < count; ++i)
        m_Messages.push_back(messages[i]);
    m_Count.store(m_Messages.size(), std::memory_order_release);
}

void ScriptMessageQueue::DeliverAll()
{
    // A post that this check misses is still being made: it would wait for
    // the lock and arrive next pass all the same.
    if (m_Count.load(std::memory_order_acquire) == 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Messages.size(); ++i)
    {
        Transform* transform = FindSceneTransformByPath(m_Messages[i].objectName.c_str());
        if (transform == nullptr)
        {
            PrintConsole(kObjectNotFoundText, m_Messages[i].objectName.c_str());
            continue;
        }
        MonoString* argument = ScriptStringNewLen(m_Messages[i].argument.c_str(), m_Messages[i].argument.length());
        Qorta::GameObject* gameObject = transform->GetGameObjectPtr();
        // The method name's bytes stay put while the vector grows: moves hand
        // the buffer over.
        const bool received = gameObject != nullptr &&
                              SendScriptMessageToGameObject(*gameObject, m_Messages[i].methodName.c_str(), (MonoObject*)argument);
        if (!received)
            PrintConsole(kNoReceiverText, m_Messages[i].objectName.c_str(), m_Messages[i].methodName.c_str());
    }
    m_Messages.clear();
    m_Count.store(0, std::memory_order_release);
}

ScriptMessageQueue& ScriptMessageQueueInstance()
{
    // Never destroyed: plug-in threads may still post while the process ends.
    static ScriptMessageQueue* queue = new ScriptMessageQueue();
    return *queue;
}

extern "C" void PostScriptMessage(const char* objectName, const char* methodName, const char* message)
{
    const ScriptMessage posted = {ScriptMessageString(objectName, -1), ScriptMessageString(methodName, -1),
                                  ScriptMessageString(message, -1)};
    ScriptMessageQueueInstance().Post(1, &posted);
}
