// Message dispatch: which class handles which message (a class-by-message
// bit matrix built once at start-up, handlers inherited from base classes)
// and delivery to one object or to every component of a list.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/object/Object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The payload of one message, built by the sender on its stack. The payload
// word is pointer-sized: it carries addresses of objects and records.
struct MessageData
{
    int type;              // a parameter type, 0 for none
    intptr_t data;         // the int, bool or float value, or an address
    intptr_t scriptObject; // the prepared script object of a controller hit, else 0

    MessageData() : type(0), data(0), scriptObject(0) {}

    void SetInt(int value) { type = kMessageParameterInt; data = value; }
    void SetBool(bool value) { type = kMessageParameterBool; data = value ? 1 : 0; }
    // A float travels as its bit pattern in the word's low four bytes.
    void SetFloat(float value)
    {
        type = kMessageParameterFloat;
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        data = (intptr_t)bits;
    }
    void SetObject(Object* object, int parameterType) { type = parameterType; data = reinterpret_cast<intptr_t>(object); }
    void SetRecord(const void* record, int parameterType) { type = parameterType; data = reinterpret_cast<intptr_t>(record); }

    int GetInt() const { return (int)data; }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        uint32_t bits = (uint32_t)data;
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
    Object* GetObject() const { return reinterpret_cast<Object*>(data); }
};

typedef void (*MessageHandler)(Object* receiver, int messageIndex, MessageData& data);
typedef bool (*MessageQuery)(Object* receiver, int messageIndex, MessageData& data);

// One class's handlers by message index.
struct MessageClassRecord
{
    std::vector<MessageHandler, StlAllocator<MessageHandler, kMemNewDelete>> handlers;
    std::vector<int, StlAllocator<int, kMemNewDelete>> payloadTypes; // 0 = any payload
    MessageHandler genericHandler = nullptr;
    MessageQuery genericQuery = nullptr;

    MessageHandler HandlerAt(int index) const { return index < (int)handlers.size() ? handlers[index] : nullptr; }
    int PayloadTypeAt(int index) const { return index < (int)payloadTypes.size() ? payloadTypes[index] : 0; }
};

typedef std::vector<MessageClassRecord, StlAllocator<MessageClassRecord, kMemNewDelete>> MessageClassRecords;

class MessageHandlerTable
{
public:
    void IndexMessages();
    void Build(MessageClassRecords& records);

    // One bit test: can objects of the class receive the message?
    bool CanReceive(ClassID classID, int messageIndex) const
    {
        const ptrdiff_t row = ReceiverRow(messageIndex);
        return row >= 0 && CanReceiveInRow(row, classID);
    }
    // CanReceive for a walk over many classes with one message: the first
    // bit of the message's row, or -1 when the table has no such message.
    // The bits themselves are read at each test, so switches made while a
    // walk runs count.
    ptrdiff_t ReceiverRow(int messageIndex) const
    {
        return messageIndex < 0 || messageIndex >= m_MessageCount ? -1 : (ptrdiff_t)messageIndex * m_ClassCount;
    }
    bool CanReceiveInRow(ptrdiff_t row, ClassID classID) const
    {
        if (classID < 0 || classID >= m_ClassCount)
            return false;
        size_t bit = (size_t)row + (size_t)classID;
        return (m_SupportMatrix[bit >> 5] >> (bit & 31) & 1u) != 0;
    }
    // Switches delivery of one message to one class off or on (the physics
    // write-back silences "OnTransformChanged" this way); nothing caches it.
    void SetCanReceive(ClassID classID, int messageIndex, bool receive)
    {
        const ptrdiff_t row = ReceiverRow(messageIndex);
        if (row < 0 || classID < 0 || classID >= m_ClassCount)
            return;
        size_t bit = (size_t)row + (size_t)classID;
        if (receive)
            m_SupportMatrix[bit >> 5] |= 1u << (bit & 31);
        else
            m_SupportMatrix[bit >> 5] &= ~(1u << (bit & 31));
    }
    // Calls the class's handler for the message, else its generic handler.
    // Inline: every component a message reaches goes through here.
    void Invoke(ClassID classID, Object* receiver, int messageIndex, MessageData& data) const
    {
        const MessageClassRecord& record = m_Classes[classID];
        MessageHandler handler = record.HandlerAt(messageIndex);
        if (handler == nullptr)
            handler = record.genericHandler;
        if (handler != nullptr)
            handler(receiver, messageIndex, data);
    }
    // The class handles the message itself, or its generic query says it will.
    bool WillHandle(ClassID classID, Object* receiver, int messageIndex) const;

    int MessageCount() const { return m_MessageCount; }
    int ClassCount() const { return m_ClassCount; }
    const char* MessageName(int index) const;
    int MessageParameterType(int index) const;
    MessageIdentifier MessageAt(int index) const { return m_Messages[index]; }
    // The index a name was given, -1 when it has none.
    int MessageIndexForName(const char* name) const;

private:
    typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemNewDelete>> NameString;

    std::vector<uint32_t, StlAllocator<uint32_t, kMemNewDelete>> m_SupportMatrix;
    MessageClassRecords m_Classes;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier, StlAllocator<MessageIdentifier, kMemNewDelete>> m_Messages;
    std::map<NameString, int, std::less<NameString>, StlAllocator<std::pair<const NameString, int>, kMemNewDelete>> m_NameIndex;
};

// Start-up without graphics: creates the table and indexes the messages; the
// class initialisation functions then register their handlers.
void CreateMessageHandlerTable();
void RegisterMessageHandler(ClassID classID, const MessageIdentifier& message, MessageHandler handler, int payloadType);
void RegisterAllMessagesHandler(ClassID classID, MessageHandler genericHandler, MessageQuery genericQuery);
// Start-up with graphics: inherits handlers and builds the support matrix.
// Nothing is delivered before it ran.
void BuildMessageHandlerTable();
void DestroyMessageHandlerTable();
MessageHandlerTable* MessageHandlerTableInstance();

void SendMessageToObject(Object* object, const MessageIdentifier& message, MessageData& data);

// Walks a component list for the receivers of one message, in list order. The
// list offers size(), ClassIDAt(i) (the class recorded with the entry) and
// ResolveAt(i) (the component, resolving a stored reference). The length is
// re-read after each call: handlers may add or remove components, and the
// walk simply goes on with the next index. Entries whose class cannot receive
// the message are skipped without being resolved. The visit returns true to
// stop; the result says whether it stopped.
template<class ComponentList, class Visit>
bool VisitMessageReceivers(ComponentList& list, int messageIndex, Visit visit)
{
    const MessageHandlerTable* table = MessageHandlerTableInstance();
    if (table == nullptr)
        return false;
    const ptrdiff_t row = table->ReceiverRow(messageIndex);
    if (row < 0)
        return false;
    for (int i = 0; i < (int)list.size(); ++i)
    {
        ClassID classID = list.ClassIDAt(i);
        if (!table->CanReceiveInRow(row, classID))
            continue;
        Object* component = list.ResolveAt(i);
        if (component != nullptr && visit(*table, classID, component))
            return true;
    }
    return false;
}

// Delivery to every component of a list (what a game object does for its own).
template<class ComponentList>
void SendMessageToComponentList(ComponentList& list, const MessageIdentifier& message, MessageData& data)
{
    int index = message.messageIndex;
    VisitMessageReceivers(list, index, [&](const MessageHandlerTable& table, ClassID classID, Object* component) {
        table.Invoke(classID, component, index, data);
        return false;
    });
}

template<class ComponentList>
bool WillComponentListHandleMessage(ComponentList& list, const MessageIdentifier& message)
{
    int index = message.messageIndex;
    return VisitMessageReceivers(list, index, [&](const MessageHandlerTable& table, ClassID classID, Object* component) {
        return table.WillHandle(classID, component, index);
    });
}
