// Transform hierarchy: parent and children, re-parenting with its refusals,
// sibling order, path search, merging two transforms and the repair of
// stored hierarchies.
#include "runtime/core/log/Log.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/HierarchyWalkStack.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scene/gameobject/Transform.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
// Nested path searches ("../" chains can bounce between parent and child).
int gFindByPathDepth = 0;
const int kMaxFindByPathDepth = 2000;

struct FindByPathDepthGuard
{
    FindByPathDepthGuard() { ++gFindByPathDepth; }
    ~FindByPathDepthGuard() { --gFindByPathDepth; }
};

// The instance IDs of the child slots kept so far, in one open-addressed
// table: a node-based set would allocate once per child of every long list
// that wakes. ID 0 (an empty slot) is never looked up and never kept.
class KeptChildIDs
{
public:
    void Clear()
    {
        std::fill(m_Slots.begin(), m_Slots.end(), 0);
        m_Count = 0;
    }
    void Insert(int instanceID)
    {
        if (instanceID == 0)
            return;
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow();
        if (Place(instanceID))
            ++m_Count;
    }
    bool Contains(int instanceID) const
    {
        if (m_Slots.empty())
            return false;
        for (size_t at = Home(instanceID);; at = (at + 1) & (m_Slots.size() - 1))
        {
            if (m_Slots[at] == instanceID)
                return true;
            if (m_Slots[at] == 0)
                return false;
        }
    }

private:
    size_t Home(int instanceID) const { return ((uint32_t)instanceID * 2654435761u) >> m_Shift; }
    bool Place(int instanceID)
    {
        for (size_t at = Home(instanceID);; at = (at + 1) & (m_Slots.size() - 1))
        {
            if (m_Slots[at] == instanceID)
                return false;
            if (m_Slots[at] == 0)
            {
                m_Slots[at] = instanceID;
                return true;
            }
        }
    }
    void Grow()
    {
        std::vector<int> old;
        old.swap(m_Slots);
        size_t size = old.empty() ? 64 : old.size() * 2;
        m_Slots.assign(size, 0);
        m_Shift = 32;
        for (size_t bits = size; bits > 1; bits >>= 1)
            --m_Shift;
        for (int instanceID : old)
            if (instanceID != 0)
                Place(instanceID);
    }

    std::vector<int> m_Slots;
    size_t m_Count = 0;
    int m_Shift = 32;
};

Transform* AsTransform(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassTransform) ? static_cast<Transform*>(object) : nullptr;
}

bool IsBeingDestroyed(const Transform* transform)
{
    Qorta::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsBeingDestroyed();
}

bool IsActivating(const Transform* transform)
{
    Qorta::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsActivating();
}

// The name a path segment is compared with: the game object's, or none.
const char* PathNameOf(const Transform* transform)
{
    Qorta::GameObject* gameObject = transform->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetObjectName() : nullptr;
}

bool NameEqualsSegment(const char* name, const char* segment, size_t length)
{
    return name != nullptr && strlen(name) == length && memcmp(name, segment, length) == 0;
}

void SendChildrenChanged(Transform* parent)
{
    Qorta::GameObject* gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    MessageData data;
    gameObject->SendMessageToComponents(kTransformChildrenChanged, data);
}

Transform* MatchRootAndFindByPath(Qorta::GameObject& candidate, const char* path, size_t length, bool absolute)
{
    if (!NameEqualsSegment(candidate.GetObjectName(), path, length))
        return nullptr;
    Transform* transform = candidate.FindTransformComponent();
    if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
        return nullptr;
    if (path[length] == '\0')
        return candidate.IsActiveInHierarchy() ? transform : nullptr;
    Transform* found = transform->FindByPath(path + length + 1);
    Qorta::GameObject* foundObject = found != nullptr ? found->GetGameObjectPtr() : nullptr;
    return foundObject != nullptr && foundObject->IsActiveInHierarchy() ? found : nullptr;
}
} // namespace

// --- links

Transform* Transform::ResolveParent() const { return static_cast<Transform*>(m_Father.ResolveOfClass(kClassTransform)); }

Transform* Transform::ResolveChildAt(int index) const
{
    return static_cast<Transform*>(m_Children[index].ResolveOfClass(kClassTransform));
}

Transform* Transform::FindRoot() const
{
    const Transform* root = this;
    while (Transform* parent = root->GetParent())
        root = parent;
    return const_cast<Transform*>(root);
}

int Transform::HierarchyDepth() const
{
    int depth = 0;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        ++depth;
    return depth;
}

bool Transform::IsDescendantOrSelfOf(const Transform* ancestor) const
{
    for (const Transform* a = this; a != nullptr; a = a->GetParent())
        if (a == ancestor)
            return true;
    return false;
}

int Transform::FindChildSlot(const Transform* child) const
{
    for (int i = 0; i < (int)m_Children.size(); ++i)
        if (ChildAt(i) == child)
            return i;
    return (int)m_Children.size();
}

int Transform::GetSiblingIndex() const
{
    Transform* parent = GetParent();
    return parent != nullptr ? parent->FindChildSlot(this) : 0;
}

void Transform::AppendChild(Transform* child)
{
    m_KnownLeaf = 0;
    m_Children.push_back(TaggedReference(child));
}

void Transform::RemoveChild(const Transform* child)
{
    int slot = FindChildSlot(child);
    if (slot < (int)m_Children.size())
        m_Children.erase(m_Children.begin() + slot);
}

// --- re-parenting

void Transform::CountParentChangeBelow(Transform* top)
{
    for (Transform* at = top; at != nullptr; at = at->GetParent())
        ++at->m_BelowParentChanges;
}

bool Transform::SetParent(Transform* newParent, int options)
{
    if (IsBeingDestroyed(this) || IsBeingDestroyed(newParent))
        return false;
    Transform* oldParent = GetParent();
    if (IsActivating(oldParent) || IsActivating(newParent))
    {
        LogString(kLogModeError, "Cannot change GameObject hierarchy while activating or deactivating the parent.",
                  GetInstanceID());
        return false;
    }
    if (newParent != nullptr && newParent->IsDescendantOrSelfOf(this))
        return false;

    bool messages = (options & kDisableTransformMessages) == 0;
    if (messages)
        SendParentChangingToHierarchy();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    WorldPositionAndRotation(worldPosition, worldRotation);
    Matrix3x3f worldRotationScale = WorldRotationScaleMatrix();
    RectTransform* rect = GetClassID() == kClassRectTransform ? static_cast<RectTransform*>(this) : nullptr;
    Vector3f rectWorldPosition;
    Rectf rectBefore;
    if (rect != nullptr)
        rect->CaptureBeforeReparent(rectWorldPosition, rectBefore);

    if (oldParent != nullptr)
        oldParent->RemoveChild(this);
    if (newParent != nullptr)
        newParent->AppendChild(this);
    m_Father.SetObject(newParent);
    ++m_BelowParentChanges;
    CountParentChangeBelow(oldParent);
    CountParentChangeBelow(newParent);

    if (messages)
    {
        int mask = kPoseAndParentChanged;
        if ((options & kWorldPoseStays) != 0)
        {
            SetWorldPositionAndRotationSilently(worldPosition, worldRotation);
            // The new local scale is what maps the new parent's world
            // rotation and scale onto the old one (skew is dropped). Under a
            // parent chain with a zero scale axis nothing maps back: the old
            // local scale is kept rather than collapsing the object to zero.
            Vector3f oldScale = m_LocalScale;
            m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
            Matrix3x3f refit = WorldRotationScaleMatrix();
            if (refit.Invert())
            {
                refit *= worldRotationScale;
                m_LocalScale = Vector3f(refit.Get(0, 0), refit.Get(1, 1), refit.Get(2, 2));
            }
            else
            {
                m_LocalScale = oldScale;
            }
            RecomputeScaleKind();
            if (rect != nullptr)
                rect->RestoreAfterReparent(rectWorldPosition, rectBefore);
            mask = kParentChanged;
        }
        SendTransformChanged(mask);
        SendChildrenChanged(oldParent);
        SendChildrenChanged(newParent);
    }
    InvalidateMatrixCacheRecursive();
    return true;
}

void Transform::RemoveFromParent(int mode)
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    bool notify = mode == 1 && GetGameObjectPtr() != nullptr;
    if (notify)
        SendParentChangingToHierarchy();
    parent->RemoveChild(this);
    ++m_BelowParentChanges;
    CountParentChangeBelow(parent);
    if (notify)
    {
        SendTransformChanged(kParentChanged);
        SendChildrenChanged(parent);
    }
}

// --- sibling order

void Transform::FinishSiblingMove() { SendTransformChanged(kSiblingOrderChanged); }

void Transform::SetAsLastSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->GetChildrenCount() < 2 || parent->ChildAt(parent->GetChildrenCount() - 1) == this)
        return;
    parent->RemoveChild(this);
    parent->AppendChild(this);
    FinishSiblingMove();
}

void Transform::SetAsFirstSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->GetChildrenCount() < 2 || parent->ChildAt(0) == this)
        return;
    parent->RemoveChild(this);
    parent->m_KnownLeaf = 0;
    parent->m_Children.insert(parent->m_Children.begin(), TaggedReference(this));
    FinishSiblingMove();
}

void Transform::SetSiblingIndex(int index)
{
    if (index <= 0)
    {
        SetAsFirstSibling();
        return;
    }
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    if (index >= parent->GetChildrenCount() - 1)
    {
        SetAsLastSibling();
        return;
    }
    if (parent->GetChildrenCount() < 2)
        return;
    parent->RemoveChild(this);
    parent->m_KnownLeaf = 0;
    parent->m_Children.insert(parent->m_Children.begin() + index, TaggedReference(this));
    FinishSiblingMove();
}

// --- search

Transform* Transform::FindByPath(const char* path)
{
    FindByPathDepthGuard guard;
    if (gFindByPathDepth > kMaxFindByPathDepth || path == nullptr)
        return nullptr;
    if (path[0] == '\0')
        return this;
    if (path[0] == '.')
    {
        if (strcmp(path, "..") == 0)
            return GetParent();
        if (strncmp(path, "../", 3) == 0)
        {
            Transform* parent = GetParent();
            return parent != nullptr ? parent->FindByPath(path + 3) : nullptr;
        }
    }
    if (path[0] == '/')
        return FindSceneTransformByPath(path);

    const char* slash = strchr(path, '/');
    size_t length = slash != nullptr ? (size_t)(slash - path) : strlen(path);
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Transform* child = ChildAt(i);
        if (child == nullptr || !NameEqualsSegment(PathNameOf(child), path, length))
            continue;
        if (slash == nullptr)
            return child;
        // Two children may share a name: the next one is tried when the rest fails.
        if (Transform* found = child->FindByPath(slash + 1))
            return found;
    }
    return nullptr;
}

Transform* FindSceneTransformByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    Qorta::ActiveGameObjectLists* lists = Qorta::ActiveGameObjectListsInstance();
    if (path[0] == '\0' || lists == nullptr)
        return nullptr;
    const char* slash = strchr(path, '/');
    size_t length = slash != nullptr ? (size_t)(slash - path) : strlen(path);
    for (Qorta::ActiveListNode* sentinel : {&lists->tagged, &lists->untagged})
        for (Qorta::ActiveListNode* node = sentinel->Next(); node != sentinel; node = node->Next())
            if (Transform* found = MatchRootAndFindByPath(*node->owner, path, length, absolute))
                return found;
    return nullptr;
}

// Depth first, each child's subtree before the next child.
Transform* Transform::FindDescendantByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    struct Frame
    {
        Transform* transform;
        int next;
    };
    HierarchyWalkStack<Frame> stack;
    stack.Push(Frame{this, 0});
    while (!stack.Empty())
    {
        Frame& frame = stack.Top();
        if (frame.next == 0)
        {
            const char* own = PathNameOf(frame.transform);
            if (own != nullptr && strcmp(own, name) == 0)
                return frame.transform;
        }
        if (frame.next >= frame.transform->GetChildrenCount())
        {
            stack.Pop();
            continue;
        }
        Transform* child = frame.transform->ChildAt(frame.next++);
        if (child != nullptr)
            stack.Push(Frame{child, 0});
    }
    return nullptr;
}

EngineString Transform::BuildPathFrom(const Transform* ancestor) const
{
    EngineString path;
    if (ancestor == this || ancestor == nullptr)
        return path;
    for (const Transform* t = this; t != nullptr && t != ancestor; t = t->GetParent())
    {
        const char* name = PathNameOf(t);
        EngineString segment = name != nullptr ? name : "";
        path = path.empty() ? segment : segment + "/" + path;
    }
    return path;
}

void AppendPathComponent(EngineString& path, const char* name)
{
    if (!path.empty())
        path += "/";
    path += name;
}

// --- merging and repair

void Transform::TakeOverFrom(Transform& merged, bool withPose)
{
    m_WantsTransformChanged = merged.m_WantsTransformChanged;

    if (Transform* parent = merged.GetParent())
    {
        merged.m_Father.SetObject(nullptr);
        int slot = parent->FindChildSlot(&merged);
        bool found = slot < parent->GetChildrenCount();
        if (GetParent() == nullptr)
        {
            if (found)
                parent->m_Children[slot].SetObject(this);
            else
                parent->AppendChild(this);
            m_Father.SetObject(parent);
        }
        else if (found)
        {
            parent->m_Children.erase(parent->m_Children.begin() + slot);
        }
    }

    for (int i = 0; i < merged.GetChildrenCount(); ++i)
    {
        Transform* child = merged.ChildAt(i);
        if (child == nullptr || FindChildSlot(child) < GetChildrenCount())
            continue;
        child->m_Father.SetObject(this);
        AppendChild(child);
    }
    TransformChildren().swap(merged.m_Children);

    if (!withPose)
        return;
    ++m_ChangeCount;
    m_LocalPosition = merged.m_LocalPosition;
    m_PendingChangeMask |= kPositionChanged;
    if (GetClassID() == kClassRectTransform)
        static_cast<RectTransform*>(this)->StoreAnchoredPosition(m_LocalPosition.x, m_LocalPosition.y);
    m_LocalRotation = merged.m_LocalRotation;
    m_LocalScale = merged.m_LocalScale;
    m_PendingChangeMask |= kRotationChanged | kScaleChanged;
    RecomputeScaleKind();
}

namespace
{
const char kChildNotLoaded[] = "CheckConsistency: Transform child can't be loaded";
const char kChildHasAnotherParent[] = "CheckConsistency: Transform child has another parent";
const char kChildLinkedMultipleTimes[] =
    "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
const char kParentChainLoops[] = "Transform parent chain loops back on itself; detached the transform that closes the loop";
const char kChildListLoops[] =
    "Transform child list contains the transform itself or one of its parents; removed the link that closes the loop";

// Stored slots are compared by instance ID, which reads no file.
bool SlotHolds(const TaggedReference& slot, const Transform* transform)
{
    return !slot.IsNull() && slot.GetInstanceID() == transform->GetInstanceID();
}
} // namespace

// The repair reads links through these two instead of resolving them in
// place: loading the target wakes it, and its own repair can change this very
// link or list before the load returns. The pointer found is kept only where
// the slot still holds what was resolved.
Transform* Transform::ResolveFatherForRepair()
{
    for (;;)
    {
        TaggedReference resolved = m_Father;
        uintptr_t stored = resolved.RawValue();
        Object* object = resolved.ResolveOfClass(kClassTransform);
        if (m_Father.RawValue() == stored)
        {
            m_Father = resolved;
            return AsTransform(object);
        }
    }
}

// False when the list changed under the load: the slot is to be looked at again.
bool Transform::ResolveChildForRepair(int index, Transform*& child)
{
    TaggedReference resolved = m_Children[index];
    uintptr_t stored = resolved.RawValue();
    Object* object = resolved.ResolveOfClass(kClassTransform);
    if (index >= GetChildrenCount() || m_Children[index].RawValue() != stored)
        return false;
    m_Children[index] = resolved;
    child = AsTransform(object);
    return true;
}

// The transform whose parent link closes a loop in the chain above this one,
// or null when the chain ends. Floyd's search: no allocation, linear in the
// chain. A load on the way can cut links of this chain; a changed chain makes
// a later phase run longer than the first phase allows for an unchanging one,
// and the search starts over.
Transform* Transform::FindParentLoopClosure()
{
    for (;;)
    {
        Transform* slow = this;
        Transform* fast = this;
        size_t steps = 0;
        do
        {
            fast = fast->ResolveFatherForRepair();
            if (fast != nullptr)
                fast = fast->ResolveFatherForRepair();
            slow = slow->ResolveFatherForRepair();
            if (fast == nullptr || slow == nullptr)
                return nullptr;
            ++steps;
        } while (slow != fast);

        // The loop's first transform, then the one whose parent it is.
        Transform* loopStart = this;
        size_t walked = 0;
        while (loopStart != nullptr && fast != nullptr && loopStart != fast && walked <= steps)
        {
            loopStart = loopStart->ResolveFatherForRepair();
            fast = fast->ResolveFatherForRepair();
            ++walked;
        }
        if (loopStart == nullptr || loopStart != fast)
            continue;
        Transform* closing = loopStart;
        walked = 0;
        while (closing != nullptr && closing->ResolveFatherForRepair() != loopStart && walked <= steps)
        {
            closing = closing->ResolveFatherForRepair();
            ++walked;
        }
        if (closing != nullptr && closing->ResolveFatherForRepair() == loopStart)
            return closing;
    }
}

void Transform::BreakParentLoop()
{
    while (Transform* closing = FindParentLoopClosure())
    {
        LogString(kLogModeError, kParentChainLoops, closing->GetInstanceID());
        Transform* parent = closing->ResolveFatherForRepair();
        closing->m_Father.SetObject(nullptr);
        parent->RemoveChildSlotOf(closing);
    }
}

void Transform::RemoveChildSlotOf(const Transform* child)
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (SlotHolds(m_Children[i], child))
        {
            m_Children.erase(m_Children.begin() + (ptrdiff_t)i);
            return;
        }
}

void Transform::RepairStoredLinks()
{
    // A stored father that is not a transform reads as no parent, but the
    // link would go on naming that object after it is freed.
    if (m_Father.Resolve() != nullptr && GetParent() == nullptr)
        m_Father.SetObject(nullptr);
    BreakParentLoop();
    // The walk down starts at the topmost transform still unchecked. Each
    // one on the way up must be listed by its parent, or the walk misses it.
    Transform* top = this;
    for (;;)
    {
        top->AppendToParentWhenMissing();
        Transform* parent = top->ResolveFatherForRepair();
        if (parent == nullptr || !parent->m_StoredLinksUnchecked)
            break;
        top = parent;
    }
    top->RepairStoredSubtree();
}

// A child its parent does not list would outlive the parent's destruction
// with a link to it.
void Transform::AppendToParentWhenMissing()
{
    Transform* parent = ResolveFatherForRepair();
    if (parent == nullptr)
        return;
    for (const TaggedReference& slot : parent->m_Children)
        if (SlotHolds(slot, this))
            return;
    parent->AppendChild(this);
}

// Only children that name their list's owner as their parent stay, so the
// walk follows parent links backwards from a chain without a loop: every
// transform below has a loop-free chain too, and the walk ends. Unchecked
// transforms are repaired (pre-order, as the repair reports them); every
// transform below is invalidated, as the awake of each unchecked one would.
void Transform::RepairStoredSubtree()
{
    HierarchyWalkStack<Transform*> stack;
    stack.Push(this);
    while (!stack.Empty())
    {
        Transform* transform = stack.Top();
        stack.Pop();
        if (transform->m_StoredLinksUnchecked)
        {
            // Cleared first: a child loaded by the repair wakes and repairs
            // its own subtree, and must not climb back into this one.
            transform->m_StoredLinksUnchecked = 0;
            transform->RepairChildSlots(true);
            transform->m_InvalidatedByRepair = 1;
        }
        transform->ForgetCachedPose();
        for (int i = transform->GetChildrenCount(); i-- > 0;)
            if (Transform* child = transform->ChildAt(i))
                stack.Push(child);
    }
}

void Transform::RepairChildSlots(bool waking)
{
    // The slots before the one examined are the children kept so far; a
    // repeated slot is found by instance ID, without resolving it. Long
    // lists look them up in a set of the kept IDs, filled as the walk goes.
    const int kLinearScanSlots = 16;
    KeptChildIDs kept;
    int keptCovers = 0;
    auto isKept = [&](int index, int instanceID) {
        if (index <= kLinearScanSlots)
        {
            for (int j = 0; j < index; ++j)
                if (m_Children[j].GetInstanceID() == instanceID)
                    return true;
            return false;
        }
        for (; keptCovers < index; ++keptCovers)
            kept.Insert(m_Children[keptCovers].GetInstanceID());
        return kept.Contains(instanceID);
    };
    std::unordered_set<int> reported;
    for (int i = 0; i < GetChildrenCount();)
    {
        int storedID = m_Children[i].GetInstanceID();
        if (storedID != 0 && isKept(i, storedID))
        {
            m_Children.erase(m_Children.begin() + i);
            if (reported.insert(storedID).second)
                LogString(kLogModeError, kChildLinkedMultipleTimes, storedID);
            continue;
        }
        Transform* child = nullptr;
        if (!ResolveChildForRepair(i, child))
        {
            // A load changed the list: the kept slots are read again.
            kept.Clear();
            keptCovers = 0;
            continue;
        }
        if (child == nullptr)
        {
            if (waking)
            {
                ++i;
                continue;
            }
            LogString(kLogModeError, kChildNotLoaded, GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        Transform* childParent = child->ResolveFatherForRepair();
        if (i >= GetChildrenCount() || !SlotHolds(m_Children[i], child))
        {
            kept.Clear();
            keptCovers = 0;
            continue;
        }
        if (childParent != this)
        {
            m_Children.erase(m_Children.begin() + i);
            // On waking the parent chain is known to end, so asking whether
            // the child is above this transform is safe.
            if (waking && IsDescendantOrSelfOf(child))
                LogString(kLogModeError, kChildListLoops, GetInstanceID());
            else
                LogString(kLogModeError, kChildHasAnotherParent, child->GetInstanceID());
            continue;
        }
        ++i;
    }
}

void Transform::CheckConsistency()
{
    Qorta::Component::CheckConsistency();

    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                       &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
    for (float* value : values)
        if (!std::isfinite(*value))
            *value = 0.0f;
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    RecomputeScaleKind();

    BreakParentLoop();
    AppendToParentWhenMissing();
    RepairChildSlots(false);
}
