// Indexing of the messages by name, collection of handler registrations,
// inheritance of handlers and the support matrix.
#include "runtime/scene/object/MessageHandlerTable.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>

namespace
{
// Handler registrations made before the build.
struct PendingMessageHandlers
{
    MessageClassRecords records;
    int largestComponentClassID = -1; // computed on the first registration
};

// Both pointers are set in CreateMessageHandlerTable and cleared in DestroyMessageHandlerTable.
// While they are null, registering, building and sending return without doing anything.
MessageHandlerTable* gTable = nullptr;
PendingMessageHandlers* gPending = nullptr;

// Two nulls count as equal and a null differs from any string, so strcmp only ever gets two real
// strings.
bool SameScriptParameterClass(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(a, b) == 0;
}

// Gives null when nothing is pending or the ID lies outside 0 to kClassIDRange - 1, and the
// callers then drop the registration. The result points into a vector that a later call may
// resize, so use it before asking for another record.
MessageClassRecord* PendingRecordFor(ClassID classID)
{
    if (gPending == nullptr || classID < 0 || classID >= kClassIDRange)
        return nullptr;
    if (gPending->largestComponentClassID < 0)
    {
        std::vector<ClassID> components;
        Object::CollectDerivedClassIDs(kClassComponent, components, 0);
        gPending->largestComponentClassID = components.empty() ? 0 : components.back();
    }
    // Sizing for the largest component at once saves repeated growth: with classID 20 and a
    // largest component ID of 114, the first call makes 115 records. An ID above that still gets
    // room through the maximum.
    size_t needed = (size_t)std::max(classID, gPending->largestComponentClassID) + 1;
    if (gPending->records.size() < needed)
        gPending->records.resize(needed);
    return &gPending->records[classID];
}

// Merges a base class's record into a derived one: only places the derived
// class leaves empty are taken, so its own handlers and nearer bases win.
void InheritHandlers(MessageClassRecord& record, const MessageClassRecord& base)
{
    size_t length = std::max(record.handlers.size(), base.handlers.size());
    record.handlers.resize(length, nullptr);
    record.payloadTypes.resize(length, 0);
    for (size_t m = 0; m < base.handlers.size(); ++m)
    {
        // The payload type travels with the handler it describes; Build later checks that pair
        // against the message.
        if (record.handlers[m] == nullptr && base.handlers[m] != nullptr)
        {
            record.handlers[m] = base.handlers[m];
            record.payloadTypes[m] = base.PayloadTypeAt((int)m);
        }
    }
    // Handler and query are taken as a pair, so a class with its own generic handler is never
    // asked through a base class's query.
    if (record.genericHandler == nullptr)
    {
        record.genericHandler = base.genericHandler;
        record.genericQuery = base.genericQuery;
    }
}
} // namespace

// Works in two walks: the first keeps one record per name in a sorted map, the second writes the
// resulting indices back into the registered records. Indices therefore follow name order, not
// registration order.
void MessageHandlerTable::IndexMessages()
{
    struct Indexing
    {
        std::map<NameString, const MessageIdentifier*, std::less<NameString>,
                 StlAllocator<std::pair<const NameString, const MessageIdentifier*>, kMemNewDelete>> first;
    } indexing;

    VisitMessageIdentifiers([](MessageIdentifier& identifier, void* userData) {
        Indexing& state = *static_cast<Indexing*>(userData);
        if ((identifier.options & MessageIdentifier::kNotInTable) != 0)
            return;
        // emplace leaves an existing entry alone, so the first record of a name stays and later
        // ones are only compared with it. A mismatch is logged but does not stop the indexing.
        auto [entry, inserted] = state.first.emplace(NameString(identifier.name), &identifier);
        if (inserted)
            return;
        const MessageIdentifier& kept = *entry->second;
        if (kept.parameterType != identifier.parameterType ||
            !SameScriptParameterClass(kept.scriptParameterClass, identifier.scriptParameterClass))
        {
            NameString message = "There are conflicting definitions of the message: ";
            message += identifier.name;
            message += ". The parameter of one message has to be the same across all definitions of that message.";
            LogString(kLogModeError, message.c_str());
        }
        if (kept.options != identifier.options)
        {
            NameString message = "There are conflicting options of the message: ";
            message += identifier.name;
            LogString(kLogModeError, message.c_str());
        }
    }, &indexing);

    m_Messages.clear();
    m_NameIndex.clear();
    m_MessageCount = (int)indexing.first.size();
    for (const auto& [name, identifier] : indexing.first)
    {
        int index = (int)m_Messages.size();
        // The copy constructor makes unlisted copies, so filling or growing this vector never
        // touches the list of registered identifiers.
        m_Messages.push_back(*identifier);
        m_Messages.back().messageIndex = index;
        m_NameIndex.emplace(name, index);
    }

    // Every record of an indexed name learns its index, duplicates included.
    VisitMessageIdentifiers([](MessageIdentifier& identifier, void* userData) {
        const MessageHandlerTable& table = *static_cast<const MessageHandlerTable*>(userData);
        if ((identifier.options & MessageIdentifier::kNotInTable) == 0)
            identifier.messageIndex = table.MessageIndexForName(identifier.name);
    }, this);
}

// Takes over the pending records: fills in inherited handlers, then sets one bit for each class
// and message that fit together. IndexMessages must have run, as m_MessageCount and m_Messages
// give the matrix its rows.
void MessageHandlerTable::Build(MessageClassRecords& records)
{
    int classCount = 1;
    // Ends as the highest registered class ID plus one: IDs 0, 1 and 4 give 5 records, and the
    // unused 2 and 3 stay empty so that a class ID can index the vector directly.
    for (ClassID c = 0; c < kClassIDRange; ++c)
        if (Object::FindClassRecord(c) != nullptr)
            classCount = c + 1;
    records.resize(classCount);

    for (ClassID c = 0; c < classCount; ++c)
    {
        const ClassRecord* classRecord = Object::FindClassRecord(c);
        if (classRecord == nullptr)
            continue;
        // Object registers no handlers: the walk stops before it.
        for (const ClassRecord* base = classRecord->base; base != nullptr && base->classID != kClassObject; base = base->base)
            InheritHandlers(records[c], records[base->classID]);
    }

    // The swap moves the handlers into the table without copying them and leaves the caller's
    // vector empty after the clear.
    m_Classes.swap(records);
    records.clear();
    m_ClassCount = (int)m_Classes.size();
    size_t bitCount = (size_t)m_ClassCount * (size_t)m_MessageCount;
    // Rounds up to whole 32-bit words: 3 classes and 11 messages need 33 bits, hence 2 words.
    m_SupportMatrix.assign((bitCount + 31) / 32, 0u);

    for (ClassID c = 0; c < m_ClassCount; ++c)
    {
        const MessageClassRecord& record = m_Classes[c];
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = m_Messages[m];
            // A generic handler counts only for messages flagged kSendToScripts; others need a
            // handler of the class or one of its bases.
            bool supports = record.HandlerAt(m) != nullptr ||
                            (record.genericHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0);
            if (!supports)
                continue;
            int payloadType = record.PayloadTypeAt(m);
            // Type 0 accepts any payload, otherwise the types must be equal. On a mismatch the bit
            // stays clear, so CanReceive keeps the message from a handler that would misread its
            // data.
            if (payloadType != 0 && payloadType != message.parameterType)
            {
                LogStringFormat(kLogModeError, 0,
                                "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                                message.name, c, payloadType, message.parameterType);
                continue;
            }
            // Same layout as ReceiverRow and CanReceiveInRow, and they must change together: with
            // 3 classes, class 2 and message 10 give bit 32, the lowest bit of word 1.
            size_t bit = (size_t)c + (size_t)m * (size_t)m_ClassCount;
            m_SupportMatrix[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

// Neither index is range-checked here; VisitMessageReceivers calls it only after the matrix bit
// for the pair was found set.
bool MessageHandlerTable::WillHandle(ClassID classID, Object* receiver, int messageIndex) const
{
    const MessageClassRecord& record = m_Classes[classID];
    if (record.HandlerAt(messageIndex) != nullptr)
        return true;
    if (record.genericHandler == nullptr || record.genericQuery == nullptr ||
        (m_Messages[messageIndex].options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    // The query only asks whether the receiver would react, so it gets a payload of type 0.
    MessageData empty;
    return record.genericQuery(receiver, messageIndex, empty);
}

const char* MessageHandlerTable::MessageName(int index) const
{
    return index >= 0 && index < m_MessageCount ? m_Messages[index].name : "";
}

int MessageHandlerTable::MessageParameterType(int index) const
{
    return index >= 0 && index < m_MessageCount ? m_Messages[index].parameterType : 0;
}

// The name must not be null, since a string is built from it for the lookup.
int MessageHandlerTable::MessageIndexForName(const char* name) const
{
    auto found = m_NameIndex.find(NameString(name));
    return found == m_NameIndex.end() ? -1 : found->second;
}

void CreateMessageHandlerTable()
{
    DestroyMessageHandlerTable();
    gTable = QORTA_NEW(MessageHandlerTable, kMemNewDelete)();
    gPending = QORTA_NEW(PendingMessageHandlers, kMemNewDelete)();
    // Must come before any handler registration: until a message is indexed its messageIndex is
    // -1, and RegisterMessageHandler ignores it.
    gTable->IndexMessages();
}

void RegisterMessageHandler(ClassID classID, const MessageIdentifier& message, MessageHandler handler, int payloadType)
{
    // A message outside the table has no index to store the handler at.
    if (message.messageIndex < 0)
        return;
    MessageClassRecord* record = PendingRecordFor(classID);
    if (record == nullptr)
        return;
    // The arrays grow only to the highest index used: index 4 in an empty record makes 5 entries,
    // the first four null. HandlerAt treats anything past the end as null too. Registering the
    // same pair again replaces the earlier handler.
    size_t needed = (size_t)message.messageIndex + 1;
    if (record->handlers.size() < needed)
    {
        record->handlers.resize(needed, nullptr);
        record->payloadTypes.resize(needed, 0);
    }
    record->handlers[message.messageIndex] = handler;
    record->payloadTypes[message.messageIndex] = payloadType;
}

void RegisterAllMessagesHandler(ClassID classID, MessageHandler genericHandler, MessageQuery genericQuery)
{
    MessageClassRecord* record = PendingRecordFor(classID);
    if (record == nullptr)
        return;
    record->genericHandler = genericHandler;
    record->genericQuery = genericQuery;
}

// Meant to run once per CreateMessageHandlerTable, after all registrations: Build empties the
// pending records, so another call would replace the table's handlers with empty ones.
void BuildMessageHandlerTable()
{
    if (gTable == nullptr || gPending == nullptr)
        return;
    gTable->Build(gPending->records);
}

void DestroyMessageHandlerTable()
{
    QORTA_DELETE(gTable, kMemNewDelete);
    QORTA_DELETE(gPending, kMemNewDelete);
    gTable = nullptr;
    gPending = nullptr;
}

MessageHandlerTable* MessageHandlerTableInstance() { return gTable; }

void SendMessageToObject(Object* object, const MessageIdentifier& message, MessageData& data)
{
    if (gTable == nullptr || object == nullptr)
        return;
    ClassID classID = object->GetClassID();
    // CanReceive also rejects an index of -1 and, before the build, every class, because the class
    // count is still 0. Invoke itself checks neither.
    if (gTable->CanReceive(classID, message.messageIndex))
        gTable->Invoke(classID, object, message.messageIndex, data);
}
