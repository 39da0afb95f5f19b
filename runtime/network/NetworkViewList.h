// The network manager's circular intrusive lists of views: each list is a
// sentinel node; a view's node is in at most one list at a time.
#pragma once

class NetworkView;

struct NetworkViewListNode
{
    NetworkViewListNode* prev = nullptr;
    NetworkViewListNode* next = nullptr;
    NetworkView* owner = nullptr;

    bool IsLinked() const { return prev != nullptr; }
    void Unlink()
    {
        if (prev == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

class NetworkViewList
{
public:
    NetworkViewList()
    {
        m_Head.prev = &m_Head;
        m_Head.next = &m_Head;
    }
    ~NetworkViewList() { Clear(); }
    NetworkViewList(const NetworkViewList&) = delete;
    NetworkViewList& operator=(const NetworkViewList&) = delete;

    // Appends at the end, leaving any other list first; linking the head to
    // itself does nothing.
    void PushBack(NetworkViewListNode& node)
    {
        if (&node == &m_Head)
            return;
        node.Unlink();
        node.prev = m_Head.prev;
        node.next = &m_Head;
        m_Head.prev->next = &node;
        m_Head.prev = &node;
    }
    bool Empty() const { return m_Head.next == &m_Head; }
    NetworkViewListNode* First() { return Empty() ? nullptr : m_Head.next; }
    NetworkViewListNode* Begin() { return m_Head.next; }
    NetworkViewListNode* End() { return &m_Head; }
    void Clear()
    {
        while (!Empty())
            m_Head.next->Unlink();
    }
    // Moves every node to the end of `other`.
    void MoveAllTo(NetworkViewList& other)
    {
        while (NetworkViewListNode* node = First())
            other.PushBack(*node);
    }

private:
    NetworkViewListNode m_Head;
};

// Visits every view of `list` while the visit may destroy views (its own or
// others): the nodes wait in a temporary list and each goes back to the end of
// its list just before it is visited.
template <class Visit> void ForEachViewSafely(NetworkViewList& list, Visit visit)
{
    NetworkViewList pending;
    list.MoveAllTo(pending);
    while (NetworkViewListNode* node = pending.First())
    {
        list.PushBack(*node);
        visit(node->owner);
    }
}
