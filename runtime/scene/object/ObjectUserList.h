// Who uses an object: an asset keeps a list of the objects that use it and
// tells them all when it changes. An entry targets either a link (a user's
// registration in one list) or another list, with a mirror entry there, so
// that two objects can know each other; removal keeps both sides consistent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;
class ObjectUserList;
struct MessageData;
struct MessageIdentifier;

class ObjectUserLink
{
public:
    explicit ObjectUserLink(Object* user) : m_User(user) {}
    ~ObjectUserLink() { Release(*this); }
    ObjectUserLink(const ObjectUserLink&) = delete;
    ObjectUserLink& operator=(const ObjectUserLink&) = delete;

    // Registers the link in the list, leaving any list it was in before.
    static void Bind(ObjectUserList& list, ObjectUserLink& link);
    static void Release(ObjectUserLink& link);

    Object* GetUser() const { return m_User; }
    ObjectUserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }

private:
    friend class ObjectUserList;
    Object* m_User;
    ObjectUserList* m_List = nullptr;
    int m_Index = -1;
};

class ObjectUserList
{
public:
    explicit ObjectUserList(Object* owner) : m_Owner(owner) {}
    ~ObjectUserList() { Clear(*this); }
    ObjectUserList(const ObjectUserList&) = delete;
    ObjectUserList& operator=(const ObjectUserList&) = delete;

    struct Entry
    {
        void* target;
        int32_t backIndex; // -1: a link; else the mirror entry's index in the other list
    };

    static void RemoveEntry(ObjectUserList& list, int index);
    static void LinkMutually(ObjectUserList& a, ObjectUserList& b);
    static void Clear(ObjectUserList& list);
    static void Reserve(ObjectUserList& list, int count) { list.m_Entries.reserve((size_t)count); }
    // Last entry first; entries that a receiver removes are skipped.
    static void SendMessageToAll(ObjectUserList& list, const MessageIdentifier& message, MessageData& data);

    Object* GetOwner() const { return m_Owner; }
    int Count() const { return (int)m_Entries.size(); }
    const Entry& EntryAt(int index) const { return m_Entries[(size_t)index]; }

private:
    friend class ObjectUserLink;
    Object* m_Owner;
    std::vector<Entry> m_Entries;
};
