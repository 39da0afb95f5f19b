// Transform: local and world values, the cached local-to-world matrix, scale
// kinds, change notification and registration. Hierarchy changes, search and
// repair live in TransformHierarchy.cpp.
#include "runtime/scene/gameobject/Transform.h"

#include "runtime/core/math/MatrixKernels.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/HierarchyWalkStack.h"
#include "runtime/scene/gameobject/TaggedReferenceTransfer.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/transfer/MathTransfer.h"

#include <cmath>

namespace
{
const float kScaleKindTolerance = 1e-4f;
const float kRotationLengthEpsilon = 1e-5f;
const float kInverseScaleEpsilon = 1e-5f;
const float kDeferredEpsilonSquared = 1e-10f;
const float kDegreesToRadians = 0.017453294f;
const float kRadiansToDegrees = 57.295776f;
// Transforms held on the stack while the uncached part of a chain is computed.
const int kMatrixStackDepth = 31;

// Per axis 1/scale; an axis too small to invert gives 0 rather than infinity.
Vector3f InverseScaleSafe(const Vector3f& scale)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(scale[i]) <= kInverseScaleEpsilon ? 0.0f : 1.0f / scale[i];
    return result;
}

Quaternionf DivideByLength(const Quaternionf& q)
{
    float length = Magnitude(q);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

Quaternionf AxisAngleQuaternion(const Vector3f& axis, float angle)
{
    float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

float SquaredDistance(const Quaternionf& a, const Quaternionf& b)
{
    Quaternionf d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    return Dot(d, d);
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// A transform and its ancestors, nearest first: the queries defined from the
// root down walk it from its far end, in the order (and with the rounding)
// of a computation that starts at the root.
class AncestorChain
{
public:
    explicit AncestorChain(const Transform* transform)
    {
        for (const Transform* t = transform; t != nullptr; t = t->GetParent())
            m_Chain.Push(t);
    }
    size_t Size() const { return m_Chain.Size(); }
    const Transform* operator[](size_t index) { return m_Chain[index]; }

private:
    HierarchyWalkStack<const Transform*> m_Chain;
};
} // namespace

Quaternionf NormalizeSafe(const Quaternionf& rotation)
{
    float length = Magnitude(rotation);
    if (!(length >= kRotationLengthEpsilon))
        return Quaternionf::Identity();
    return Quaternionf(rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length);
}

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f(((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y) + (xz + wy) * v.z,
                    ((xy + wz) * v.x + (1.0f - (xx + zz)) * v.y) + (yz - wx) * v.z,
                    ((xz - wy) * v.x + (yz + wx) * v.y) + (1.0f - (xx + yy)) * v.z);
}

namespace
{
// A carried leaf takes a few cycles, its first line far longer to arrive: a
// rigid move asks for lines further ahead than the general walk, one per
// child, and for the first lines of the child list itself.
const int kCarryPrefetchDistance = 12;
const size_t kCarryPrefetchBytes = 256;
} // namespace

// --- construction

std::atomic<uint64_t> Transform::s_ChangedFlagRaises{0};

Transform::Transform(MemoryLabel label, int creationMode)
    : Qorta::Component(label, creationMode), m_CacheValid(0), m_HasChanged(0), m_PendingChangeMask(kPoseChanged),
      m_KnownLeaf(1), m_WantsTransformChanged(0), m_ScaleKind(0), m_CachedTransformKind(0), m_ChangeCount(0),
      m_RigidCarryAnchorID(0), m_StoredLinksUnchecked(0), m_InvalidatedByRepair(0), m_RigidCarryRefused(0),
      m_BelowParentChanges(0), m_LocalPosition(0.0f, 0.0f, 0.0f), m_LocalScale(0.0f, 0.0f, 0.0f)
{
}

Transform::~Transform() = default;

void Transform::ResetToDefaults()
{
    m_LocalRotation = Quaternionf::Identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecomputeScaleKind();
    m_CacheValid = 0;
    RaiseHasChanged();
    if (!GameObjectReference().IsNull())
        SendTransformChanged(kPoseChanged);
}

void Transform::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    // Stored links are repaired before the first walk down the hierarchy,
    // whatever brought the stored data in.
    if (m_StoredLinksUnchecked)
        RepairStoredLinks();
    // The repair invalidated the subtree already: walking it again from
    // every transform of a loaded chain would take time quadratic in its depth.
    if (m_InvalidatedByRepair)
    {
        m_InvalidatedByRepair = 0;
        m_CacheValid = 0;
        RaiseHasChanged();
    }
    else
    {
        InvalidateMatrixCacheRecursive();
    }
    // Integrated thread loads are announced by their scene's own awake pass.
    if ((mode & 1) != 0)
        return;
    RecomputeScaleKind();
    SendTransformChanged(kPoseLoaded);
}

uint32_t Transform::MessageInterestMask()
{
    // The component list is being looked at again: whoever now handles the
    // message has not agreed to miss carried changes.
    ClearRigidCarryAnchor();
    m_RigidCarryRefused = 0;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? (uint32_t)kTransformChangedInterest : 0u;
}

void Transform::OnGameObjectMaskChanged(uint32_t combinedMask)
{
    m_WantsTransformChanged = (uint8_t)(combinedMask & kTransformChangedInterest);
    ClearRigidCarryAnchor();
    m_RigidCarryRefused = 0;
}

const Transform* Transform::GetRigidCarryAnchor() const
{
    if (m_RigidCarryAnchorID == 0)
        return nullptr;
    // A map look-up only: asking about an anchor must never load one back.
    Object* anchor = Object::InstanceIDToObjectNoLock(m_RigidCarryAnchorID);
    return anchor != nullptr && anchor->IsDerivedFrom(kClassTransform) ? static_cast<const Transform*>(anchor) : nullptr;
}

bool Transform::SetRigidCarryAnchor(const Transform* parent, const Qorta::Component& onlyReceiver)
{
    m_RigidCarryAnchorID = 0;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    const MessageHandlerTable* table = MessageHandlerTableInstance();
    if (m_RigidCarryRefused != 0 || parent == nullptr || parent != GetParent() || gameObject == nullptr ||
        table == nullptr || onlyReceiver.GetGameObjectPtr() != gameObject)
        return false;
    // A uniform scale commutes with every turn: below it, the pose relative
    // to the parent is the local pose scaled, whatever turns above.
    for (const Transform* above = parent->GetParent(); above != nullptr; above = above->GetParent())
        if ((above->m_ScaleKind & kNonUniformScale) != 0)
            return false;
    // By the handlers classes registered, not by the switches that turn
    // delivery to a class off for a while.
    const int index = kTransformChanged.messageIndex;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const ClassID classID = gameObject->ClassIDAt(i);
        Object* component = gameObject->ResolveAt(i);
        if (component == nullptr || component == &onlyReceiver || classID < 0 || classID >= table->ClassCount())
            continue;
        if (table->WillHandle(classID, component, index))
        {
            m_RigidCarryRefused = 1;
            return false;
        }
    }
    m_RigidCarryAnchorID = parent->GetInstanceID();
    return true;
}

// --- stored form

// Ten floats, then the hierarchy links, which in-memory copies leave out
// (a clone is placed by its cloner). The father is no link the reference
// collector follows: a child does not keep its parent alive.
template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kMetaFlag800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaFlag800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kMetaFlag800);
    if constexpr (TransferFunction::kIsReading)
    {
        RecomputeScaleKind();
        ++m_ChangeCount;
        ClearRigidCarryAnchor();
        m_KnownLeaf = 0;
    }
    if ((transfer.GetFlags() & kTransferInMemoryCopy) != 0)
        return;
    TransferTaggedReferenceArray<Transform>(transfer, m_Children, "m_Children", kSceneLinkMeta);
    TransferTaggedReference<Transform>(transfer, m_Father, "m_Father", kMetaFlag10000 | kMetaFlag1);
    if constexpr (TransferFunction::kIsReading)
        m_StoredLinksUnchecked = 1;
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Transform)

// RectTransform's stored form starts with this one from its own file: an
// optimizer that inlines every use here would leave that file nothing to link.
template void Transform::Transfer(BinaryWriteTransfer&);
template void Transform::Transfer(BinaryReadTransfer&);
template void Transform::Transfer(ReferenceRemapTransfer&);
template void Transform::Transfer(LayoutTransfer&);

// --- scale kinds

int Transform::ClassifyScaleKind(const Vector3f& s)
{
    bool uniform = std::fabs(s.x - s.y) < kScaleKindTolerance && std::fabs(s.y - s.z) < kScaleKindTolerance;
    if (!uniform)
        return s.x * s.y * s.z < 0.0f ? (kNonUniformScale | kOddNegativeScale) : kNonUniformScale;
    if (std::fabs(s.x - 1.0f) < kScaleKindTolerance)
        return kNoScale;
    // A negative uniform scale mirrors: it counts as non-uniform with negative axes.
    return s.x >= 0.0f ? kUniformScale : (kNonUniformScale | kOddNegativeScale);
}

int Transform::CombineScaleKinds(int chainKind, int ownKind)
{
    int kind = ((chainKind | ownKind) & (kUniformScale | kNonUniformScale)) | ((chainKind ^ ownKind) & kOddNegativeScale);
    if ((kind & kNonUniformScale) != 0)
        kind &= ~kUniformScale;
    return kind;
}

void Transform::RecomputeScaleKind() { m_ScaleKind = (uint8_t)ClassifyScaleKind(m_LocalScale); }

// --- local setters

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(Quaternionf::FromEulerRadians(degrees * kDegreesToRadians));
}

Vector3f Transform::LocalEulerAngles() const
{
    return EulerAnglesOfQuaternion(NormalizeSafe(m_LocalRotation)) * kRadiansToDegrees;
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecomputeScaleKind();
    SendTransformChanged(kPoseChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalRotation = NormalizeSafe(rotation);
    m_LocalPosition = position;
    m_LocalScale = scale;
    RecomputeScaleKind();
    SendTransformChanged(kPoseChanged);
}

// --- world setters

void Transform::WriteWorldPosition(const Vector3f& position)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPointRecursive(position) : position;
}

void Transform::WriteWorldRotation(const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalRotation = parent != nullptr ? Conjugate(parent->WorldRotation()) * rotation : rotation;
}

// A pose written without raising a flag moves the world pose of every
// transform below as well, so each of their counts moves: a reader keyed on
// a child's count (a panel below a body whose pose physics put back) would
// keep what it made from the old pose above.
void Transform::CountUnannouncedPoseWrite()
{
    // Whoever keeps a pose relative to the parent learns of this one only
    // when it is announced: carried changes reach it again until then.
    ClearRigidCarryAnchor();
    ++m_ChangeCount;
    if (m_Children.empty())
        return;
    WalkDescendantsPreOrder(this, 0, [](Transform* child, int, int&) {
        ++child->m_ChangeCount;
        return true;
    });
}

void Transform::SetWorldPositionSilently(const Vector3f& position)
{
    WriteWorldPosition(position);
    CountUnannouncedPoseWrite();
}

void Transform::SetWorldRotationSilently(const Quaternionf& rotation)
{
    WriteWorldRotation(rotation);
    CountUnannouncedPoseWrite();
}

void Transform::SetWorldPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    WriteWorldPosition(position);
    WriteWorldRotation(rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    CountUnannouncedPoseWrite();
}

void Transform::SetWorldPosition(const Vector3f& position)
{
    WriteWorldPosition(position);
    SendTransformChanged(kPositionChanged);
}

void Transform::SetWorldRotation(const Quaternionf& rotation)
{
    WriteWorldRotation(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetWorldRotationNormalized(const Quaternionf& rotation)
{
    WriteWorldRotation(rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    WriteWorldPosition(position);
    WriteWorldRotation(rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetWorldPositionAndRotationRaw(const Vector3f& position, const Quaternionf& rotation)
{
    WriteWorldPosition(position);
    WriteWorldRotation(rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

Vector3f Transform::PositionPlacingLocalPointAt(const Vector3f& target, const Vector3f& localPoint) const
{
    return target - TransformPoint(localPoint) + WorldPosition();
}

void Transform::MoveLocalPointTo(const Vector3f& target, const Vector3f& localPoint)
{
    SetWorldPosition(PositionPlacingLocalPointAt(target, localPoint));
}

void Transform::RotateAroundLocal(const Vector3f& axis, float angle)
{
    m_LocalRotation = DivideByLength(AxisAngleQuaternion(axis, angle) * m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    Vector3f axis = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(axis) <= kInverseScaleEpsilon)
        return;
    m_LocalRotation = DivideByLength(m_LocalRotation * AxisAngleQuaternion(Normalize(axis), angle));
    SendTransformChanged(kRotationChanged);
}

// --- deferred setters

namespace
{
bool DeferredSame(const Vector3f& a, const Vector3f& b) { return SqrMagnitude(a - b) < kDeferredEpsilonSquared; }
// q and -q are the same rotation.
bool DeferredSame(const Quaternionf& a, const Quaternionf& b)
{
    return SquaredDistance(a, b) < kDeferredEpsilonSquared || SquaredDistance(a, -b) < kDeferredEpsilonSquared;
}
} // namespace

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    if (DeferredSame(position, m_LocalPosition))
        return;
    m_LocalPosition = position;
    CountUnannouncedPoseWrite();
    m_PendingChangeMask |= kPositionChanged;
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    if (DeferredSame(rotation, m_LocalRotation))
        return;
    m_LocalRotation = rotation;
    CountUnannouncedPoseWrite();
    m_PendingChangeMask |= kRotationChanged;
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (DeferredSame(scale, m_LocalScale))
        return;
    m_LocalScale = scale;
    CountUnannouncedPoseWrite();
    m_PendingChangeMask |= kScaleChanged;
    RecomputeScaleKind();
}

// An animation job writes these: the subtree's counters are left to the
// flush, which may run while another job writes a nested hierarchy.
void Transform::WriteAnimatedLocalPositionIfMoved(const Vector3f& position)
{
    if (!DeferredSame(position, m_LocalPosition))
        WriteAnimatedLocalPosition(position);
}

void Transform::WriteAnimatedLocalRotationIfMoved(const Quaternionf& rotation)
{
    if (!DeferredSame(rotation, m_LocalRotation))
        WriteAnimatedLocalRotation(rotation);
}

void Transform::WriteAnimatedLocalScaleIfMoved(const Vector3f& scale)
{
    if (!DeferredSame(scale, m_LocalScale))
        WriteAnimatedLocalScale(scale);
}

void Transform::FlushPendingChanges()
{
    // A transform with pending changes announces them to its whole subtree;
    // below one without, each child is asked in turn.
    if (m_PendingChangeMask != 0)
    {
        SendTransformChanged(m_PendingChangeMask);
        return;
    }
    WalkDescendantsPreOrder(this, 0, [](Transform* child, int, int&) {
        if (child->m_PendingChangeMask == 0)
            return true;
        child->SendTransformChanged(child->m_PendingChangeMask);
        return false;
    });
}

// --- world queries

Vector3f Transform::WorldPosition() const
{
    Vector3f p = m_LocalPosition;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
    return p;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* a = this; a != nullptr; a = a->GetParent())
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
    return p;
}

Quaternionf Transform::WorldRotation() const
{
    Quaternionf q = m_LocalRotation;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        q = a->m_LocalRotation * q;
    return q;
}

void Transform::WorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    WorldPoseAndScaleKind(position, rotation);
}

int Transform::WorldPoseAndScaleKind(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    int kind = m_ScaleKind;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        q = a->m_LocalRotation * q;
        kind = CombineScaleKinds(kind, a->m_ScaleKind);
    }
    position = p;
    rotation = q;
    return kind;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(WorldRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(WorldRotation()), direction);
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    Vector3f v = vector;
    for (const Transform* a = this; a != nullptr; a = a->GetParent())
        v = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, v));
    return v;
}

// From the root down: each transform undoes its own pose on its parent's result.
Vector3f Transform::InverseTransformPointRecursive(const Vector3f& point) const
{
    AncestorChain chain(this);
    Vector3f v = point;
    for (size_t i = chain.Size(); i-- > 0;)
    {
        const Transform* t = chain[i];
        v = RotateVectorByQuat(Conjugate(t->m_LocalRotation), v - t->m_LocalPosition);
        if (t->m_ScaleKind != kNoScale)
            v = Scale(v, InverseScaleSafe(t->m_LocalScale));
    }
    return v;
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    AncestorChain chain(this);
    Vector3f v = vector;
    for (size_t i = chain.Size(); i-- > 0;)
    {
        const Transform* t = chain[i];
        v = RotateVectorByQuat(Conjugate(t->m_LocalRotation), v);
        if (t->m_ScaleKind != kNoScale)
            v = Scale(v, InverseScaleSafe(t->m_LocalScale));
    }
    return v;
}

// M(root) x ... x M(parent) x M(own), multiplied from the root down.
Matrix3x3f Transform::WorldRotationScaleMatrix() const
{
    AncestorChain chain(this);
    Matrix3x3f world;
    for (size_t i = chain.Size(); i-- > 0;)
    {
        const Transform* t = chain[i];
        Matrix3x3f own = t->m_LocalRotation.ToMatrix3x3f();
        Matrix3x3f scale;
        scale.SetScale(t->m_LocalScale);
        own *= scale;
        if (i + 1 == chain.Size())
            world = own;
        else
            world *= own;
    }
    return world;
}

Matrix3x3f Transform::WorldScaleMatrixNoRotation() const
{
    Matrix3x3f m = Conjugate(WorldRotation()).ToMatrix3x3f();
    m *= WorldRotationScaleMatrix();
    return m;
}

Vector3f Transform::WorldScaleDiagonal() const { return WorldScaleDiagonal(WorldRotation()); }

// The diagonal of WorldScaleMatrixNoRotation, element by element the same
// sums, without the six off-diagonal ones nobody reads (emitters and
// colliders ask for this every frame).
Vector3f Transform::WorldScaleDiagonal(const Quaternionf& worldRotation) const
{
    const Matrix3x3f unturn = Conjugate(worldRotation).ToMatrix3x3f();
    const Matrix3x3f world = WorldRotationScaleMatrix();
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = (unturn.Get(i, 0) * world.Get(0, i) + unturn.Get(i, 1) * world.Get(1, i)) + unturn.Get(i, 2) * world.Get(2, i);
    return Vector3f(d[0], d[1], d[2]);
}

int Transform::LocalMatrix(Matrix4x4f& out) const
{
    out = m_ScaleKind != kNoScale ? Matrix4x4f::FromRotationTranslationScale(m_LocalPosition, m_LocalRotation, m_LocalScale)
                                  : Matrix4x4f::FromRotationTranslation(m_LocalPosition, m_LocalRotation);
    return m_ScaleKind;
}

int Transform::LocalToWorldMatrix(Matrix4x4f& out)
{
    if (!m_CacheValid)
    {
        Transform* stack[kMatrixStackDepth];
        int count = 0;
        stack[count++] = this;
        Transform* base = nullptr;
        for (Transform* walk = GetParent(); walk != nullptr; walk = walk->GetParent())
        {
            if (walk->m_CacheValid)
            {
                base = walk;
                break;
            }
            if (count == kMatrixStackDepth)
            {
                walk->ComputeAndCacheWorldMatrix();
                base = walk;
                break;
            }
            stack[count++] = walk;
        }
        while (count > 0)
        {
            Transform* entry = stack[--count];
            Matrix4x4f local;
            int kind = entry->LocalMatrix(local);
            if (base != nullptr)
            {
                MultiplyMatrices4x4(&base->m_CachedLocalToWorld, &local, &entry->m_CachedLocalToWorld);
                kind = CombineScaleKinds(base->m_CachedTransformKind, kind);
            }
            else
            {
                entry->m_CachedLocalToWorld = local;
            }
            entry->m_CachedTransformKind = (uint8_t)kind;
            entry->m_CacheValid = 1;
            base = entry;
        }
    }
    out = m_CachedLocalToWorld;
    return m_CachedTransformKind;
}

void Transform::ComputeAndCacheWorldMatrix()
{
    if (m_CacheValid)
        return;
    Matrix4x4f world;
    int kind = LocalMatrix(world);
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        if (a->m_CacheValid)
        {
            world = Multiply(a->m_CachedLocalToWorld, world);
            kind = CombineScaleKinds(a->m_CachedTransformKind, kind);
            break;
        }
        Matrix4x4f local;
        int ancestorKind = a->LocalMatrix(local);
        world = Multiply(local, world);
        kind = CombineScaleKinds(ancestorKind, kind);
    }
    m_CachedLocalToWorld = world;
    m_CachedTransformKind = (uint8_t)kind;
    m_CacheValid = 1;
}

int Transform::WorldMatrixAndScaleKind(Matrix4x4f& world, Matrix4x4f& scale, float& uniformScale) const
{
    uniformScale = m_LocalScale.x;
    int kind = LocalMatrix(world);
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        uniformScale = uniformScale * a->m_LocalScale.x;
        Matrix4x4f local;
        kind = CombineScaleKinds(a->LocalMatrix(local), kind);
        world = Multiply(local, world);
    }
    if ((kind & kNonUniformScale) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        WorldPositionAndRotation(position, rotation);
        scale = Multiply(Matrix4x4f::FromInverseRotationTranslation(position, rotation), world);
        scale.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        world = Matrix4x4f::FromRotationTranslation(position, rotation);
        uniformScale = 1.0f;
    }
    else
    {
        scale.SetIdentity();
    }
    return kind;
}

int Transform::WorldScaleMatrix(Matrix4x4f& scale)
{
    Matrix4x4f world;
    int kind = LocalToWorldMatrix(world);
    if ((kind & (kUniformScale | kNonUniformScale)) == 0)
    {
        scale.SetIdentity();
        return kind;
    }
    Vector3f position;
    Quaternionf rotation;
    WorldPositionAndRotation(position, rotation);
    scale = Multiply(Matrix4x4f::FromInverseRotationTranslation(position, rotation), world);
    scale.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    return kind;
}

// L^-1(own) x (L^-1(parent) x (... x L^-1(root))), built from the root down.
Matrix4x4f Transform::WorldToLocalMatrix() const
{
    AncestorChain chain(this);
    Matrix4x4f result;
    for (size_t i = chain.Size(); i-- > 0;)
    {
        const Transform* t = chain[i];
        Matrix4x4f m = Matrix4x4f::FromInverseRotationTranslation(t->m_LocalPosition, t->m_LocalRotation);
        if (t->m_ScaleKind != kNoScale)
        {
            Matrix4x4f inverseScale;
            inverseScale.SetScale(InverseScaleSafe(t->m_LocalScale));
            m = Multiply(inverseScale, m);
        }
        result = i + 1 == chain.Size() ? m : Multiply(m, result);
    }
    return result;
}

Matrix4x4f Transform::LocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    WorldPositionAndRotation(position, rotation);
    return Matrix4x4f::FromRotationTranslation(position, rotation);
}

Matrix4x4f Transform::WorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    WorldPositionAndRotation(position, rotation);
    return Matrix4x4f::FromInverseRotationTranslation(position, rotation);
}

// --- notification

int Transform::AnnounceChange(int mask, const Transform* carriedBy)
{
    const bool carriedPastReceiver =
        carriedBy != nullptr && carriedBy->GetInstanceID() == m_RigidCarryAnchorID && m_PendingChangeMask == 0;
    mask |= m_PendingChangeMask;
    m_PendingChangeMask = 0;
    m_CacheValid = 0;
    RaiseHasChanged();
    // A new scale or parent here or above may make the agreement unsound
    // (see SetRigidCarryAnchor): the receiver hears of it and agrees anew.
    if ((mask & (kScaleChanged | kParentChanged)) != 0)
        m_RigidCarryAnchorID = 0;

    const bool send = m_WantsTransformChanged != 0 && !carriedPastReceiver;
    if (send || (mask & kParentChanged) != 0)
    {
        Qorta::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && send)
        {
            MessageData data;
            data.SetInt(mask);
            gameObject->SendMessageToComponents(kTransformChanged, data);
        }
        if (gameObject != nullptr && (mask & (kParentChanged | kSiblingOrderChanged)) != 0)
        {
            gameObject->RefreshActivityInHierarchy();
            MessageData data;
            gameObject->SendMessageToComponents(kTransformParentChanged, data);
        }
    }
    return mask;
}

// Pre-order, each transform before its children, each child's subtree
// before the next child. Children move with their parent: each learns at
// least of a position change. A position or rotation change of a root moves
// its subtree rigidly down to the first transform with pending changes of
// its own (see SetRigidCarryAnchor).
void Transform::SendTransformChanged(int mask)
{
    struct Carried
    {
        int mask;
        // The transform handing the change down, when the change carries
        // the children along rigidly.
        const Transform* rigidly;
    };
    // A transform carried rigidly whose receiver agreed to miss such moves
    // (or that has no receiver) only has its flags, count and cache brought
    // up to date: what AnnounceChange would do, without the call. Every
    // widget of a moved panel takes this way.
    const auto visit = [](Transform* child, const Carried& parent, Carried& own) {
        const Transform* by = parent.rigidly;
        if (by != nullptr && child->QuietWhenCarriedBy(by->GetInstanceID()))
        {
            child->m_CacheValid = 0;
            child->RaiseHasChanged();
            own = Carried{parent.mask, child};
            return true;
        }
        const bool rigidly = parent.rigidly != nullptr && child->m_PendingChangeMask == 0;
        own.mask = child->AnnounceChange(parent.mask, parent.rigidly) | kPositionChanged;
        own.rigidly = rigidly ? child : nullptr;
        return true;
    };
    // The child list is asked for before this transform's own receivers run
    // (a moved body's actor): it is in the cache when the walk starts.
    {
        const char* slots = reinterpret_cast<const char*>(m_Children.data());
        const size_t bytes = m_Children.size() * sizeof(TaggedReference);
        for (size_t offset = 0; offset < bytes && offset < kCarryPrefetchBytes; offset += 64)
            __builtin_prefetch(slots + offset);
    }
    int sent = AnnounceChange(mask);
    if (m_Children.empty())
        return;
    const bool rigid = (sent & ~(kPositionChanged | kRotationChanged)) == 0 && GetParent() == nullptr;
    const Carried rootValue{sent | kPositionChanged, rigid ? this : nullptr};
    if (!rigid)
    {
        WalkDescendantsPreOrder(this, rootValue, visit);
        return;
    }
    // The walk's own order, with this transform's children visited in a
    // plain loop (counts re-read, as handlers may change the hierarchy):
    // in a rigid move most of them are leaves, and runs of them are carried
    // without a call at all (only their first lines are asked for ahead).
    for (int ahead = 0; ahead < kCarryPrefetchDistance; ++ahead)
        PrefetchChild(ahead, false);
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        i = CarryQuietLeaves(i);
        if (i >= GetChildrenCount())
            break;
        PrefetchChild(i + kWalkPrefetchDistance);
        Transform* child = ChildAt(i);
        if (child == nullptr)
            continue;
        Carried own;
        visit(child, rootValue, own);
        if (child->GetChildrenCount() > 0)
            WalkDescendantsPreOrder(child, own, visit);
    }
}

// The visit's first way for a child that is a plain transform held by
// address, without children, without pending changes of its own and with no
// receiver that has to hear of a rigid carry by this transform: its flags,
// count and cache brought up to date. No handler runs in a run of such
// children, so the child list is read once for the run; the first child that
// is anything else ends it and takes the general way.
int Transform::CarryQuietLeaves(int from)
{
    const TaggedReference* slots = m_Children.data();
    const int count = (int)m_Children.size();
    const int self = GetInstanceID();
    const auto carry = [self](const TaggedReference& slot) {
        if (slot.IsNull() || slot.IsInstanceID())
            return false;
        Transform* child = reinterpret_cast<Transform*>(slot.RawValue());
        if (child->GetClassID() != kClassTransform || !child->QuietWhenCarriedBy(self))
            return false;
        // The list itself is looked at only until it is known empty.
        if (child->m_KnownLeaf == 0)
        {
            if (!child->m_Children.empty())
                return false;
            child->m_KnownLeaf = 1;
        }
        child->m_CacheValid = 0;
        child->RaiseHasChanged();
        return true;
    };
    // The prefetch runs ahead of the run by the walk's distance, up to the
    // end of the list.
    int i = from;
    for (; i < count - kCarryPrefetchDistance; ++i)
    {
        PrefetchSlot(slots[i + kCarryPrefetchDistance], false);
        if (!carry(slots[i]))
            return i;
    }
    for (; i < count; ++i)
        if (!carry(slots[i]))
            return i;
    return i;
}

void Transform::InvalidateMatrixCacheRecursive()
{
    HierarchyWalkStack<Transform*> stack;
    stack.Push(this);
    while (!stack.Empty())
    {
        Transform* transform = stack.Top();
        stack.Pop();
        transform->ForgetCachedPose();
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->ChildAt(i))
                stack.Push(child);
    }
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(message, data);
    WalkDescendantsPreOrder(this, 0, [&](Transform* child, int, int&) {
        if (Qorta::GameObject* gameObject = child->GetGameObjectPtr())
            gameObject->SendMessageToComponents(message, data);
        return true;
    });
}

void Transform::SendParentChangingToHierarchy()
{
    MessageData data;
    SendMessageToHierarchy(kBeforeTransformParentChanged, data);
}

// --- registration

void Transform::RegisterClass()
{
    RegisterClassWithBase(kClassTransform, kClassComponent, Qorta::Component::RegisterClass, "Transform",
                          sizeof(Transform), ProduceObject<Transform>, false);
}

void RegisterClass_Transform()
{
    RegisterClassCallbacks(kClassTransform, Transform::RegisterClass, nullptr, nullptr, nullptr);
}
