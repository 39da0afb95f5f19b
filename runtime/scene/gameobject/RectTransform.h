// The rectangle transform of UI objects: a Transform that places a rectangle
// inside its parent's by two anchors, an anchored position of its pivot, a size
// delta and a pivot, and keeps its local x and y and its rectangle following
// them. The canvas reads the rectangle; scripts reach it through its bindings.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/scene/gameobject/Transform.h"

class RectTransform : public Transform
{
public:
    // Bits of UpdateFromAnchors' answer.
    enum UpdateResult
    {
        kLocalPositionMoved = 1,
        kRectChanged = 2,
    };

    RectTransform(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void OnGameObjectMaskChanged(uint32_t combinedMask) override;
    void OnDeactivate(int mode) override;
    int DynamicClassID() const override { return kClassRectTransform; }

    // The rectangle in its own space, (0, 0) at the pivot; computed first
    // when it never was (all four values 0), which may move the object.
    const Rectf& GetRect();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }

    // A value approximately equal to the stored one changes nothing; any
    // other is stored as given and the layout updated and announced.
    void SetAnchorMin(const Vector2f& value) { StoreAndUpdate(m_AnchorMin, value); }
    void SetAnchorMax(const Vector2f& value) { StoreAndUpdate(m_AnchorMax, value); }
    void StoreAnchoredPosition(const Vector2f& value) { StoreAndUpdate(m_AnchoredPosition, value); }
    void StoreAnchoredPosition(float x, float y) { StoreAnchoredPosition(Vector2f(x, y)); }
    void SetSizeDelta(const Vector2f& value) { StoreAndUpdate(m_SizeDelta, value); }
    void SetPivot(const Vector2f& value) { StoreAndUpdate(m_Pivot, value); }

    // Recomputes local x, y and the rectangle from the anchors; UpdateResult bits.
    int UpdateFromAnchors();
    // Updates and, when the rectangle changed, updates the children and then
    // sends "OnRectTransformDimensionsChange" (deepest first).
    void UpdateAndNotify();
    // The rectangle in the parent's space: x, y of its lower-left corner.
    Rectf ComputeRectInParentSpace() const;

    void CaptureBeforeReparent(Vector3f& worldPosition, Rectf& rect);
    void RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect);
    void SendReapplyDrivenProperties();

    // |a - b| < max(1e-6 max(|a|, |b|), 8e-5) for both components.
    static bool CompareApproximately(const Vector2f& a, const Vector2f& b);

    static void RegisterClass();
    static void InitializeClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(RectTransform)

private:
    void StoreAndUpdate(Vector2f& field, const Vector2f& value);
    // The parent's rectangle when it is a rectangle transform, else zero.
    Rectf ParentRect() const;
    Vector3f PivotPosition(const Rectf& inParent) const;
    void UpdateChildren();
    static void OnTransformChanged(Object* receiver, int, MessageData& data);

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
};

void RegisterClass_RectTransform();
