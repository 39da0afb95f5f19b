// A member's node in one of the audio manager's lists: a ring link that knows
// its owner, so walks need no container and unlinking a node in no list does
// nothing.
#pragma once

#include "runtime/scene/gameobject/IntrusiveRingLink.h"

template<class T>
struct AudioListNode : IntrusiveRingLink
{
    explicit AudioListNode(T* o) : owner(o) {}
    ~AudioListNode() { Unlink(); }
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;
    T* owner;
};

// Calls f(owner) for each member of a ring, in order; f may unlink the member
// it is given.
template<class T, class F>
void ForEachInAudioList(IntrusiveRingLink& head, F f)
{
    for (IntrusiveRingLink* link = head.next; link != &head;)
    {
        IntrusiveRingLink* next = link->next;
        f(static_cast<AudioListNode<T>*>(link)->owner);
        link = next;
    }
}
