// A link of an intrusive circular list: sentinel heads and member nodes are
// links, so joining, leaving and walking allocate nothing.
#pragma once

struct IntrusiveRingLink
{
    IntrusiveRingLink* previous = nullptr;
    IntrusiveRingLink* next = nullptr;

    // A node in no ring has null links.
    bool IsLinked() const { return previous != nullptr; }
    void MakeEmptyRing() { previous = next = this; }
    bool IsEmptyRing() const { return next == this; }

    void Unlink()
    {
        if (!IsLinked())
            return;
        previous->next = next;
        next->previous = previous;
        previous = nullptr;
        next = nullptr;
    }

    // Unlinks the node first, then links it at the end of the ring of head.
    void AppendTo(IntrusiveRingLink& head)
    {
        if (&head == this)
            return;
        Unlink();
        previous = head.previous;
        next = &head;
        head.previous->next = this;
        head.previous = this;
    }
};
