// RectTransform: the anchor layout, its change messages, the re-parenting
// hooks that keep the world pose and size, and its stored form.
#include "runtime/scene/gameobject/RectTransform.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/transfer/FieldRenameTable.h"
#include "runtime/transfer/MathTransfer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr ClassID kClassSpriteRenderer = 212;
// A position change that the anchor layout made itself: it must not feed
// back into the anchored position.
constexpr int kLayoutMoveMask = Transform::kPositionChanged | Transform::kTransformLoaded;
} // namespace

RectTransform::RectTransform(MemoryLabel label, int creationMode)
    : Transform(label, creationMode), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_AnchoredPosition(0.0f, 0.0f),
      m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f)
{
    // The base constructor leaves this wish off, and AnnounceChange then skips the message that
    // OnTransformChanged depends on.
    SetWantsTransformChanged();
}

bool RectTransform::CompareApproximately(const Vector2f& a, const Vector2f& b)
{
    for (int i = 0; i < 2; ++i)
    {
        // The relative part takes over once a magnitude passes 80: at 1000 the tolerance is 0.001,
        // at 10 it stays 8e-5.
        const float tolerance = std::max(1e-6f * std::max(std::fabs(a[i]), std::fabs(b[i])), 8e-5f);
        // Written as a negated "less than" so that a NaN on either side counts as different.
        if (!(std::fabs(a[i] - b[i]) < tolerance))
            return false;
    }
    return true;
}

void RectTransform::StoreAndUpdate(Vector2f& field, const Vector2f& value)
{
    // The comparison is with the stored value, so small steps that each stay within the tolerance
    // still take effect once their sum exceeds it.
    if (CompareApproximately(value, field))
        return;
    field = value;
    UpdateAndNotify();
}

const Rectf& RectTransform::GetRect()
{
    // A rectangle of zero width and height also has x and y of 0, so it is recomputed on every
    // call. This path neither updates the children nor sends the dimensions message.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        UpdateFromAnchors();
    return m_Rect;
}

Rectf RectTransform::ParentRect() const
{
    Transform* parent = GetParent();
    if (parent == nullptr || !parent->IsDerivedFrom(kClassRectTransform))
        return Rectf();
    // GetRect may lay the parent out first, and through it further ancestors whose rectangles were
    // never computed.
    return static_cast<RectTransform*>(parent)->GetRect();
}

Rectf RectTransform::ComputeRectInParentSpace() const
{
    // Example for x: a parent from -100 to 100, anchors 0 and 1, size delta -20, pivot 0.5 and
    // anchored position 0 give minX = -100, r.x = -100 + 10 = -90 and width = -20 + 200 = 180.
    const Rectf p = ParentRect();
    const float minX = p.x + p.width * m_AnchorMin.x;
    const float minY = p.y + p.height * m_AnchorMin.y;
    Rectf r;
    r.x = minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    r.y = minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    // With equal anchors the parent's part cancels out and the size delta is the width itself.
    r.width = m_SizeDelta.x + ((p.x + p.width * m_AnchorMax.x) - minX);
    r.height = m_SizeDelta.y + ((p.y + p.height * m_AnchorMax.y) - minY);
    return r;
}

Vector3f RectTransform::PivotPosition(const Rectf& r) const
{
    // The layout works in x and y only; z is passed through from the current local position.
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
}

int RectTransform::UpdateFromAnchors()
{
    const Rectf inParent = ComputeRectInParentSpace();
    const Vector3f pivot = PivotPosition(inParent);
    int result = 0;
    const Vector3f& local = GetLocalPosition();
    if (pivot.x != local.x || pivot.y != local.y || pivot.z != local.z)
    {
        // The position goes out before m_Rect is replaced, so receivers of this message still see
        // the old rectangle.
        WriteLocalPositionPending(pivot);
        SendTransformChanged(kLayoutMoveMask);
        result |= kLocalPositionMoved;
    }
    // Relative to the pivot, x is -width * pivot.x: 180 wide with pivot 0.5 starts at -90. A pure
    // move therefore leaves the rectangle as it was, apart from rounding.
    const Rectf rect(inParent.x - pivot.x, inParent.y - pivot.y, inParent.width, inParent.height);
    if (rect.x != m_Rect.x || rect.y != m_Rect.y || rect.width != m_Rect.width || rect.height != m_Rect.height)
    {
        m_Rect = rect;
        result |= kRectChanged;
    }
    return result;
}

// A child whose rect stayed is not descended into: nothing below it moved.
void RectTransform::UpdateChildren()
{
    // The count is read again on each round because the handlers called below may change the child
    // list.
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Transform* child = ChildAt(i);
        if (child == nullptr || child->GetClassID() != kClassRectTransform)
            continue;
        RectTransform* rect = static_cast<RectTransform*>(child);
        if ((rect->UpdateFromAnchors() & kRectChanged) == 0)
            continue;
        rect->UpdateChildren();
        if (Qorta::GameObject* gameObject = rect->GetGameObjectPtr())
        {
            MessageData data;
            gameObject->SendMessageToComponents(kOnRectTransformDimensionsChange, data);
        }
    }
}

void RectTransform::UpdateAndNotify()
{
    // A move without a change of size ends here: UpdateFromAnchors has already announced it as a
    // transform change.
    if ((UpdateFromAnchors() & kRectChanged) == 0)
        return;
    UpdateChildren();
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageToComponents(kOnRectTransformDimensionsChange, data);
    }
}

void RectTransform::OnTransformChanged(Object* receiver, int, MessageData& data)
{
    RectTransform& rect = *static_cast<RectTransform*>(receiver);
    const int mask = data.GetInt();
    if ((mask & kParentChanged) != 0)
    {
        // The anchors now refer to another parent's rectangle, so the layout is redone from the
        // stored values instead of taking over the local position.
        rect.UpdateAndNotify();
        return;
    }
    // Only a move from outside (a script, a physics step) feeds the anchored
    // position: the layout's own moves carry 0x40, sibling moves 0x80.
    if ((mask & (kPositionChanged | kTransformLoaded | kSiblingOrderChanged)) != kPositionChanged)
        return;
    // This is where the layout would put the pivot; the distance from there to the actual position
    // is added to the anchored position. With 10 stored, a layout pivot at 60 and a move to 75,
    // the new value is 75 + 10 - 60 = 25.
    const Vector3f pivot = rect.PivotPosition(rect.ComputeRectInParentSpace());
    const Vector3f& local = rect.GetLocalPosition();
    rect.StoreAnchoredPosition(Vector2f(local.x + rect.m_AnchoredPosition.x - pivot.x,
                                        local.y + rect.m_AnchoredPosition.y - pivot.y));
}

void RectTransform::CaptureBeforeReparent(Vector3f& worldPosition, Rectf& rect)
{
    // The rectangle comes first: computing it may move the object, and the world position has to
    // include that move.
    rect = GetRect();
    worldPosition = WorldPosition();
}

void RectTransform::RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect)
{
    UpdateFromAnchors();
    // Size delta adds one to one to the size: a width of 200 that comes out as 150 under the new
    // parent needs 50 more.
    m_SizeDelta.x += rect.width - m_Rect.width;
    m_SizeDelta.y += rect.height - m_Rect.height;
    UpdateFromAnchors();
    // Measured only after the layout has placed the pivot under the new parent; the remaining
    // offset is then turned into an anchored position change.
    const Vector3f delta = worldPosition - WorldPosition();
    Transform* parent = GetParent();
    const Matrix4x4f worldToLocal = parent != nullptr ? parent->WorldToLocalMatrix() : WorldToLocalMatrix();
    const Vector3f local = worldToLocal.MultiplyVector3(delta);
    m_AnchoredPosition.x += local.x;
    m_AnchoredPosition.y += local.y;
    UpdateAndNotify();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (Registered<RectTransformSlots>().SendReapplyDrivenProperties != nullptr)
        Registered<RectTransformSlots>().SendReapplyDrivenProperties(*this);
}

void RectTransform::AwakeAfterLoad(int mode)
{
    // The base repairs stored hierarchy links and drops cached matrices, which the layout needs
    // done before it asks for the parent.
    Transform::AwakeAfterLoad(mode);
    UpdateAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::ResetToDefaults()
{
    Transform::ResetToDefaults();
    // Assigned after the base reset, whose change message can reach OnTransformChanged and write
    // the anchored position. No layout runs here.
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
}

void RectTransform::ResetFromSiblings()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Qorta::Component* sprite = gameObject != nullptr ? gameObject->FindComponentExactClass(kClassSpriteRenderer) : nullptr;
    if (sprite == nullptr)
        return;
    Vector2f size, boundsMin;
    const auto fit = Registered<RectTransformSlots>().SpriteFit;
    if (fit == nullptr || !fit(*sprite, size, boundsMin))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    SetSizeDelta(size);
    // The pivot is the sprite's origin as a fraction of its size: size 2 with a lower bound of
    // -0.5 gives 0.25. A zero size would divide by zero, so the pivot is then kept.
    if (size.x != 0.0f && size.y != 0.0f)
        SetPivot(Vector2f(-boundsMin.x / size.x, -boundsMin.y / size.y));
}

void RectTransform::OnGameObjectMaskChanged(uint32_t combinedMask)
{
    Transform::OnGameObjectMaskChanged(combinedMask);
    // The base has just overwritten the flag from the combined mask, so it must be set again
    // afterwards.
    SetWantsTransformChanged();
}

void RectTransform::OnDeactivate(int mode)
{
    // Mode 2: this one component leaves a game object that stays active.
    if (mode == 2)
    {
        MessageData data;
        SendMessageToHierarchy(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    // The base fields come first in the stored order. The rectangle is not stored; waking up
    // derives it from these five values.
    Transform::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(RectTransform)

void RectTransform::RegisterClass()
{
    RegisterClassWithBase(kClassRectTransform, kClassTransform, Transform::RegisterClass, "RectTransform",
                          sizeof(RectTransform), ProduceObject<RectTransform>, false);
}

void RectTransform::InitializeClass()
{
    // Data stored under the former field name is read into the anchored position.
    RegisterFieldRename("RectTransform", "m_Position", "m_AnchoredPosition");
    RegisterMessageHandler(kClassRectTransform, kTransformChanged, OnTransformChanged, kMessageParameterInt);
}

void RegisterClass_RectTransform()
{
    RegisterClassCallbacks(kClassRectTransform, RectTransform::RegisterClass, RectTransform::InitializeClass, nullptr,
                           nullptr);
}
