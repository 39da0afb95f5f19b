/*
 * Keeps both sides of a use relation in step: a link stores its list and slot, and a mirrored
 * entry stores its counterpart's slot. Adding appends; removal fills the gap with the last entry
 * and corrects the index stored for it, so slots stay dense but order is not kept. Message sending
 * walks the same entries from the end while receivers may remove some.
 */
#include "runtime/scene/object/ObjectUserList.h"

#include "runtime/scene/object/MessageHandlerTable.h"

#include <algorithm>

void ObjectUserLink::Bind(ObjectUserList& list, ObjectUserLink& link)
{
    // Must come before the count is read: if the link is already in this list, its removal changes
    // the count.
    Release(link);
    link.m_List = &list;
    link.m_Index = list.Count();
    list.m_Entries.push_back({&link, -1});
}

void ObjectUserLink::Release(ObjectUserLink& link)
{
    if (link.m_List == nullptr)
        return;
    ObjectUserList::RemoveEntry(*link.m_List, link.m_Index);
    link.m_List = nullptr;
    link.m_Index = -1;
}

// Changes this list's side alone: Release resets the link itself, and Clear has already popped the
// mirror.
void ObjectUserList::RemoveEntry(ObjectUserList& list, int index)
{
    std::vector<Entry>& entries = list.m_Entries;
    if (index < 0 || (size_t)index >= entries.size())
        return;
    size_t last = entries.size() - 1;
    if ((size_t)index != last)
    {
        // Removing slot 1 of 4 moves entry 3 there and sets its target's stored index to 1.
        Entry moved = entries[last];
        entries[(size_t)index] = moved;
        if (moved.backIndex == -1)
            static_cast<ObjectUserLink*>(moved.target)->m_Index = index;
        else
            static_cast<ObjectUserList*>(moved.target)->m_Entries[(size_t)moved.backIndex].backIndex = index;
    }
    entries.pop_back();
}

void ObjectUserList::LinkMutually(ObjectUserList& a, ObjectUserList& b)
{
    int aIndex = a.Count();
    a.m_Entries.push_back({&b, b.Count()});
    b.m_Entries.push_back({&a, aIndex});
}

void ObjectUserList::Clear(ObjectUserList& list)
{
    // From the last entry: removing a mirror from the other list may move an
    // entry there whose back index names an entry of this list still held.
    while (!list.m_Entries.empty())
    {
        Entry entry = list.m_Entries.back();
        list.m_Entries.pop_back();
        if (entry.backIndex == -1)
        {
            ObjectUserLink* link = static_cast<ObjectUserLink*>(entry.target);
            link->m_List = nullptr;
            link->m_Index = -1;
        }
        else
            RemoveEntry(*static_cast<ObjectUserList*>(entry.target), entry.backIndex);
    }
    std::vector<Entry>().swap(list.m_Entries);
}

void ObjectUserList::SendMessageToAll(ObjectUserList& list, const MessageIdentifier& message, MessageData& data)
{
    int position = list.Count() - 1;
    while (position >= 0)
    {
        const Entry entry = list.m_Entries[(size_t)position];
        Object* receiver = entry.backIndex == -1 ? static_cast<ObjectUserLink*>(entry.target)->GetUser()
                                                 : static_cast<ObjectUserList*>(entry.target)->GetOwner();
        SendMessageToObject(receiver, message, data);
        // If receivers cut the list to 3 entries at position 5, min(3, 5) - 1 continues at 2.
        position = std::min(list.Count(), position) - 1;
    }
}
