// A game object's place in the scene hierarchy: local rotation, position and
// scale relative to its parent, the ordered children, world queries up the
// parent chain, the cached local-to-world matrix and the change messages.
#pragma once

#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/gameobject/Component.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Aligned to a cache line: the part of each transform a rigid move of its
// parent touches (see the member order) then lies in one line.
class alignas(64) Transform : public Qorta::Component
{
public:
    typedef std::vector<TaggedReference, StlAllocator<TaggedReference, kMemDynamicArray>> TransformChildren;

    // Bits of "OnTransformChanged" and of the pending mask.
    enum ChangeMask
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        kParentChanged = 32,
        kTransformLoaded = 64,
        kSiblingOrderChanged = 128,
        kPoseChanged = kPositionChanged | kRotationChanged | kScaleChanged,  // 11
        kPoseAndParentChanged = kPoseChanged | kParentChanged,               // 43
        kPoseLoaded = kPoseChanged | kTransformLoaded,                       // 75
    };
    enum SetParentOption
    {
        kWorldPoseStays = 1,
        kDisableTransformMessages = 8,
    };
    // Scale kinds: bit 0 uniform, bit 1 non-uniform, bit 2 odd number of negative axes.
    enum ScaleKind
    {
        kNoScale = 0,
        kUniformScale = 1,
        kNonUniformScale = 2,
        kOddNegativeScale = 4,
    };
    enum : uint32_t { kTransformChangedInterest = 8 };

    Transform(MemoryLabel label, int creationMode);
    ~Transform() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    int DynamicClassID() const override { return kClassTransform; }
    uint32_t MessageInterestMask() override;
    void OnGameObjectMaskChanged(uint32_t combinedMask) override;

    // --- local values
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Vector3f LocalEulerAngles() const;

    // --- world setters
    void SetWorldPosition(const Vector3f& position);
    void SetWorldRotation(const Quaternionf& rotation);
    void SetWorldRotationNormalized(const Quaternionf& rotation);
    void SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldPositionAndRotationRaw(const Vector3f& position, const Quaternionf& rotation);
    void MoveLocalPointTo(const Vector3f& target, const Vector3f& localPoint);
    void RotateAroundLocal(const Vector3f& axis, float angle);
    void RotateAround(const Vector3f& worldAxis, float angle);
    // No message and no cache change: the caller announces the change.
    void SetWorldPositionSilently(const Vector3f& position);
    void SetWorldRotationSilently(const Quaternionf& rotation);
    void SetWorldPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);

    // --- deferred setters (compare, then only mark the pending mask)
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    void FlushPendingChanges();
    // Exact writes for transforms laid out by the UI (a rectangle transform's
    // anchors, a canvas fitting the screen): the value is stored as given and
    // only marked pending; the caller announces the change with its own mask.
    void WriteLocalPositionPending(const Vector3f& position)
    {
        m_LocalPosition = position;
        CountUnannouncedPoseWrite();
        m_PendingChangeMask |= kPositionChanged;
    }
    // Writes of an animation job: only this transform's own fields change
    // (its children and their counters are left alone, so one job per
    // hierarchy never races a job animating a subtree below), and the
    // change reaches the subtree when the main thread flushes it.
    void WriteAnimatedLocalPosition(const Vector3f& position)
    {
        m_LocalPosition = position;
        m_RigidCarryAnchorID = 0;
        m_PendingChangeMask |= kPositionChanged;
    }
    void WriteAnimatedLocalRotation(const Quaternionf& rotation)
    {
        m_LocalRotation = rotation;
        m_RigidCarryAnchorID = 0;
        m_PendingChangeMask |= kRotationChanged;
    }
    void WriteAnimatedLocalScale(const Vector3f& scale)
    {
        m_LocalScale = scale;
        m_RigidCarryAnchorID = 0;
        m_PendingChangeMask |= kScaleChanged;
        RecomputeScaleKind();
    }
    // The same after the deferred setters' comparison (a RectTransform is
    // written only when the value moved); nothing below is touched either.
    void WriteAnimatedLocalPositionIfMoved(const Vector3f& position);
    void WriteAnimatedLocalRotationIfMoved(const Quaternionf& rotation);
    void WriteAnimatedLocalScaleIfMoved(const Vector3f& scale);
    void WriteLocalScalePending(const Vector3f& scale)
    {
        m_LocalScale = scale;
        CountUnannouncedPoseWrite();
        m_PendingChangeMask |= kScaleChanged;
        RecomputeScaleKind();
    }

    // --- world queries
    Vector3f WorldPosition() const;
    Quaternionf WorldRotation() const;
    void WorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    int WorldPoseAndScaleKind(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f WorldRotationScaleMatrix() const;
    Matrix3x3f WorldScaleMatrixNoRotation() const;
    Vector3f WorldScaleDiagonal() const;
    // The same, given WorldRotation() (or the rotation of
    // WorldPositionAndRotation, which is the same) by a caller that has it.
    Vector3f WorldScaleDiagonal(const Quaternionf& worldRotation) const;
    int LocalToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetLocalToWorldMatrix() { Matrix4x4f m; LocalToWorldMatrix(m); return m; }
    int WorldMatrixAndScaleKind(Matrix4x4f& world, Matrix4x4f& scale, float& uniformScale) const;
    int WorldScaleMatrix(Matrix4x4f& scale);
    Matrix4x4f WorldToLocalMatrix() const;
    Matrix4x4f LocalToWorldMatrixNoScale() const;
    Matrix4x4f WorldToLocalMatrixNoScale() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPointRecursive(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    Vector3f PositionPlacingLocalPointAt(const Vector3f& target, const Vector3f& localPoint) const;

    // --- hierarchy
    // Inline for the plain case, as ChildAt: a parent held by address whose
    // class is the one asked for (every move asks for the parent).
    Transform* GetParent() const
    {
        if (!m_Father.IsInstanceID())
        {
            Object* object = reinterpret_cast<Object*>(m_Father.RawValue());
            if (object == nullptr)
                return nullptr;
            if (object->GetClassID() == kClassTransform)
                return static_cast<Transform*>(object);
        }
        return ResolveParent();
    }
    int GetChildrenCount() const { return (int)m_Children.size(); }
    // Nearly every child is a plain transform held by address: its class is
    // the one asked for, without a look at the class registry. Inline, as
    // every walk down the hierarchy asks for each child this way.
    Transform* ChildAt(int index) const
    {
        const TaggedReference& slot = m_Children[(size_t)index];
        if (!slot.IsInstanceID() && !slot.IsNull())
        {
            Object* object = reinterpret_cast<Object*>(slot.RawValue());
            if (object->GetClassID() == kClassTransform)
                return static_cast<Transform*>(object);
        }
        return ResolveChildAt(index);
    }
    // Asks for the parts of a child that a walk reads and writes to be
    // brought into the cache; nothing past the end. Only a slot holding an
    // address names a transform: one still holding an instance ID (or none)
    // is passed over, since reaching a member through it is no pointer to an
    // object at all. Forced inline: as a call the compiler takes it for one
    // without effects and drops it.
    [[gnu::always_inline]] void PrefetchChild(int index, bool withChildList = true) const
    {
        if (index < (int)m_Children.size())
            PrefetchSlot(m_Children[(size_t)index], withChildList);
    }
    // The child's first line (its class and everything a quiet leaf's carry
    // touches), and with the child list the end of the list's own fields.
    [[gnu::always_inline]] static void PrefetchSlot(const TaggedReference& slot, bool withChildList)
    {
        if (slot.IsNull() || slot.IsInstanceID())
            return;
        const Transform* child = reinterpret_cast<const Transform*>(slot.RawValue());
        __builtin_prefetch(child);
        if (withChildList)
            __builtin_prefetch(reinterpret_cast<const char*>(&child->m_Children + 1) - 1);
    }
    // Whether SetRigidCarryAnchor named this parent and still holds.
    bool IsRigidlyCarriedBy(const Transform* parent) const
    {
        return parent != nullptr && m_RigidCarryAnchorID == parent->GetInstanceID();
    }
    Transform* FindRoot() const;
    int HierarchyDepth() const;
    bool IsDescendantOrSelfOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    int FindChildSlot(const Transform* child) const;
    bool SetParent(Transform* newParent, int options = kWorldPoseStays);
    void RemoveFromParent(int mode);
    // The destroy path's name: notify 1 is mode 1.
    void DetachFromParent(bool notify) { RemoveFromParent(notify ? 1 : 0); }
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int index);
    void RemoveChild(const Transform* child);

    // --- search and naming
    Transform* FindByPath(const char* path);
    Transform* FindDescendantByName(const char* name);
    EngineString BuildPathFrom(const Transform* ancestor) const;

    // --- notifications
    void SendTransformChanged(int mask);
    void InvalidateMatrixCacheRecursive();
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);
    void SendParentChangingToHierarchy();
    void RecomputeScaleKind();

    // --- state
    int GetScaleKind() const { return m_ScaleKind; }
    bool IsMatrixCacheValid() const { return m_CacheValid != 0; }
    bool GetHasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool value)
    {
        if (value)
            RaiseHasChanged();
        else
            m_HasChanged = 0;
    }
    // The flag's byte, for the scripting property that reads it in place.
    const uint8_t* HasChangedByte() const { return &m_HasChanged; }
    // How many times any transform's changed flag went from clear to set.
    // A reader that cleared the flags it watches knows none of them is set
    // again while the count stays: flags nobody clears stay set and do not
    // count. Scripting reads it in place, at the address given here.
    static uint64_t ChangedFlagRaiseCount() { return s_ChangedFlagRaises.load(std::memory_order_relaxed); }
    static const void* ChangedFlagRaiseCountAddress() { return &s_ChangedFlagRaises; }
    // How many times this transform, one below it, or one that became or
    // stopped being below it changed its parent: a change counts on the
    // moved transform and on every transform above its old and its new
    // place. Records that keep which transforms lie below a transform
    // compare its count to know they still hold, and so ignore moves in
    // other hierarchies.
    uint32_t BelowParentChangeCount() const { return m_BelowParentChanges; }
    // How many times this transform's changed flag was raised, set already
    // or not (its pose, a pose above it or its parent changed), and its pose
    // or one above it was written without raising it. A reader that keeps values made from
    // the pose compares the count instead of asking for the pose again.
    // Scripting reads it in place, at the offset given by its address.
    uint32_t GetChangeCount() const { return m_ChangeCount; }
    const uint32_t* ChangeCountWord() const { return &m_ChangeCount; }
    int GetPendingChangeMask() const { return m_PendingChangeMask; }
    bool WantsTransformChanged() const { return m_WantsTransformChanged != 0; }

    // A position or rotation change of a root transform carries the whole
    // subtree along as one rigid block: every pose relative to another in it
    // stays what it was. A receiver of "OnTransformChanged" that keeps only
    // such a relative pose (a collider on its parent's rigid body) has
    // nothing to do then, yet reaching it costs a walk through the game
    // object and its component list for each carried child. When it is the
    // only component of its game object that handles the message, it names
    // the transform its pose is kept against (this transform's parent) and
    // such carried changes stop at this transform: its flags, count and
    // cache are updated as always, only the message is not sent. A change
    // of this transform's own local pose, any mask beyond position and
    // rotation, a change that does not start at a root, or a parent other
    // than the one named all deliver the message as before; so does
    // anything after the game object's component list or this transform's
    // pose changed without a message, which drop the anchor. Refused below a
    // non-uniform scale above the parent: there a turn of the parent or of
    // a transform above it bends the pose relative to the parent, and a turn
    // written silently (or while the receiver's class is switched off) would
    // never reach it. A delivered new scale or parent, and a subtree's
    // matrices thrown away without messages (a new parent without messages),
    // drop the anchors they reach; the receiver agrees anew.
    bool SetRigidCarryAnchor(const Transform* parent, const Qorta::Component& onlyReceiver);
    void ClearRigidCarryAnchor() { m_RigidCarryAnchorID = 0; }
    // The transform named, while it exists.
    const Transform* GetRigidCarryAnchor() const;

    // One transform takes the place, children and (with pose) the local
    // values of another that is about to be destroyed.
    void TakeOverFrom(Transform& merged, bool withPose);

    // Stored links can form loops that no setter would make and that every
    // walk of the hierarchy would follow forever. A loop in the parent chain
    // above this transform is broken by detaching the transform that closes it.
    void BreakParentLoop();
    // Links read from stored data (a file, a memory copy with links) are
    // repaired on the first awake after the read, whatever the awake mode:
    // the parent loop, the listing of each transform on the way up in its
    // parent, then, through the subtree of the topmost transform still
    // unchecked, child slots whose child does not name the list's owner as
    // its parent (the way a child list reaches back to an ancestor) and
    // repeated slots. One repair covers the whole unchecked part of a
    // hierarchy, so a scene is repaired once, not once per transform.
    bool HasUncheckedStoredLinks() const { return m_StoredLinksUnchecked != 0; }
    void RepairStoredLinks();

    // The stored links as they are held (tests of repairs build broken ones).
    // The list may be changed through the reference right away; one kept
    // across other changes of the hierarchy must not add children.
    TransformChildren& ChildrenReferences()
    {
        m_KnownLeaf = 0;
        return m_Children;
    }
    TaggedReference& FatherReference() { return m_Father; }

    static const char* GetClassStringStatic() { return "Transform"; }
    static int ClassifyScaleKind(const Vector3f& scale);
    // Combines a transform's own kind with the kind of the chain above it.
    static int CombineScaleKinds(int chainKind, int ownKind);

    static void RegisterClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(Transform)

protected:
    // A rectangle transform hears "OnTransformChanged" whatever its game
    // object's components want.
    void SetWantsTransformChanged() { m_WantsTransformChanged = (uint8_t)kTransformChangedInterest; }

private:
    Transform* ResolveChildAt(int index) const;
    Transform* ResolveParent() const;
    int LocalMatrix(Matrix4x4f& out) const;
    // One transform's part of SendTransformChanged; returns the mask it sent.
    // carriedBy: the parent that carried this transform along in a rigid move
    // of its root (none when the change is not one).
    int AnnounceChange(int mask, const Transform* carriedBy = nullptr);
    // Part of SendTransformChanged's rigid move: carries the children from
    // index from on that need neither a message nor a walk of their own;
    // returns the index of the first one it did not carry.
    int CarryQuietLeaves(int from);
    // Whether a rigid carry by the transform of this instance ID needs no
    // more of this one than its flags, count and cache: nothing of its own is
    // pending, and its receiver agreed to miss such moves, or it has none.
    bool QuietWhenCarriedBy(int carrierID) const
    {
        return m_PendingChangeMask == 0 && (m_RigidCarryAnchorID == carrierID || m_WantsTransformChanged == 0);
    }
    void ComputeAndCacheWorldMatrix();
    void AppendChild(Transform* child);
    void FinishSiblingMove();
    // Removes child slots that break the hierarchy's invariants. On waking,
    // slots that cannot be resolved stay (every walk skips them).
    void RepairChildSlots(bool waking);
    void RepairStoredSubtree();
    void AppendToParentWhenMissing();
    Transform* FindParentLoopClosure();
    Transform* ResolveFatherForRepair();
    bool ResolveChildForRepair(int index, Transform*& child);
    void RemoveChildSlotOf(const Transform* child);
    // A parent change counted on `top` and every transform above it.
    static void CountParentChangeBelow(Transform* top);
    void WriteWorldPosition(const Vector3f& position);
    void WriteWorldRotation(const Quaternionf& rotation);
    void CountUnannouncedPoseWrite();
    // One transform's part of throwing a subtree's matrices away without a
    // message: whatever a receiver kept of its pose is unknown now.
    void ForgetCachedPose()
    {
        m_CacheValid = 0;
        m_RigidCarryAnchorID = 0;
        RaiseHasChanged();
    }
    void RaiseHasChanged()
    {
        ++m_ChangeCount;
        if (m_HasChanged != 0)
            return;
        m_HasChanged = 1;
        s_ChangedFlagRaises.fetch_add(1, std::memory_order_relaxed);
    }

    static std::atomic<uint64_t> s_ChangedFlagRaises;

    // What a walk down the hierarchy reads and writes of each transform
    // comes first, next to the object's own header: everything a rigid move
    // of the parent reads and writes of a quiet leaf (CarryQuietLeaves) lies
    // in the object's first cache line, with its class in the header.
    uint8_t m_CacheValid;
    uint8_t m_HasChanged;
    uint8_t m_PendingChangeMask;
    // Set while the child list is known to be empty, so that a walk need not
    // look at the list: set by a walk that found it empty, cleared by every
    // way that may add a child (adding, reading stored links, handing the
    // list out).
    uint8_t m_KnownLeaf;
    uint8_t m_WantsTransformChanged;
    uint8_t m_ScaleKind;
    uint8_t m_CachedTransformKind;
    uint32_t m_ChangeCount;
    // The instance ID of the transform named by SetRigidCarryAnchor, 0 for
    // none; only compared. A runtime ID is never given twice and a stored
    // object's ID names that stored object only (read again, it is the same
    // transform), so no other transform made after the named one went can
    // ever match.
    int m_RigidCarryAnchorID;
    mutable TransformChildren m_Children;
    mutable TaggedReference m_Father;
    // Set by reading stored links, cleared by their repair.
    uint8_t m_StoredLinksUnchecked;
    // Set by the repair on every transform of the subtree it invalidated, so
    // that the awake of each of them need not walk its subtree again.
    uint8_t m_InvalidatedByRepair;
    // Set when another component of the game object handles the message, so
    // that no carried change may be kept from it; cleared with the anchor
    // when the component list is looked at again.
    uint8_t m_RigidCarryRefused;
    uint32_t m_BelowParentChanges;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_CachedLocalToWorld;
};

// Rotation normalised, or the identity when its length is below 1e-5.
Quaternionf NormalizeSafe(const Quaternionf& rotation);
// q applied to v (q v q^-1) through q's rotation matrix.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);

Transform* FindSceneTransformByPath(const char* path);
void AppendPathComponent(EngineString& path, const char* name);

void RegisterClass_Transform();
