// The explicit stack that walks of the transform hierarchy use instead of
// recursion: stored hierarchies can be as deep as a file can hold, far
// deeper than the thread's stack. Ordinary depths stay in inline storage.
#pragma once

#include <cstddef>
#include <vector>

template<class Frame, size_t kInlineFrames = 32>
class HierarchyWalkStack
{
public:
    bool Empty() const { return m_Count == 0; }
    size_t Size() const { return m_Count; }
    // References to frames are good until the next Push.
    Frame& Top() { return (*this)[m_Count - 1]; }
    Frame& operator[](size_t index) { return index < kInlineFrames ? m_Inline[index] : m_Deep[index - kInlineFrames]; }
    void Push(const Frame& frame)
    {
        if (m_Count < kInlineFrames)
            m_Inline[m_Count] = frame;
        else if (m_Count - kInlineFrames < m_Deep.size())
            m_Deep[m_Count - kInlineFrames] = frame;
        else
            m_Deep.push_back(frame);
        ++m_Count;
    }
    void Pop() { --m_Count; }

private:
    Frame m_Inline[kInlineFrames];
    size_t m_Count = 0;
    std::vector<Frame> m_Deep;
};

// How many siblings ahead a walk asks for nodes to be brought into the cache
// (nodes that offer PrefetchChild): the children of a wide node sit all over
// the heap, and one at a time each would stall the walk.
constexpr int kWalkPrefetchDistance = 6;

// Visits the descendants of root pre-order, each child's subtree before the
// next child, re-reading child counts as it goes: handlers on the way may
// change the hierarchy. Each node carries a value handed down from its parent:
// visit(child, parent's value, child's value) fills in the child's and answers
// whether the walk goes below the child.
template<class Node, class Value, class Visit>
void WalkDescendantsPreOrder(Node* root, const Value& rootValue, Visit visit)
{
    constexpr bool kPrefetches = requires(Node* node) { node->PrefetchChild(0); };
    struct Frame
    {
        Node* node;
        Value value;
        int next;
    };
    HierarchyWalkStack<Frame> stack;
    stack.Push(Frame{root, rootValue, 0});
    while (!stack.Empty())
    {
        Frame& frame = stack.Top();
        if (frame.next >= frame.node->GetChildrenCount())
        {
            stack.Pop();
            continue;
        }
        if constexpr (kPrefetches)
        {
            if (frame.next == 0)
                for (int ahead = 1; ahead < kWalkPrefetchDistance; ++ahead)
                    frame.node->PrefetchChild(ahead);
            frame.node->PrefetchChild(frame.next + kWalkPrefetchDistance);
        }
        Node* child = frame.node->ChildAt(frame.next++);
        if (child == nullptr)
            continue;
        Value parentValue = frame.value;
        Value childValue{};
        // A child without children right after its visit would be popped at
        // once: the count read here is the one that frame would read.
        if (visit(child, parentValue, childValue) && child->GetChildrenCount() > 0)
            stack.Push(Frame{child, childValue, 0});
    }
}
