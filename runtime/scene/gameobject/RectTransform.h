// The rectangle transform of UI objects: a Transform that also keeps an
// anchored position and a size. Here only what game objects and transforms
// call on it; its anchoring and layout come with the UI canvas.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/scene/gameobject/Transform.h"

class RectTransform : public Transform
{
public:
    RectTransform(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    int DynamicClassID() const override { return kClassRectTransform; }

    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(const Vector2f& sizeDelta);
    const Rectf& GetRect() const { return m_Rect; }
    bool IsLayoutChanged() const { return m_LayoutChanged != 0; }

    void StoreAnchoredPosition(float x, float y);
    void CaptureBeforeReparent(Vector3f& worldPosition, Rectf& rect);
    void RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect);

    static void RegisterClass();

private:
    // Until anchors exist the rect is the size delta centred on the pivot.
    void RecomputeRect();

    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Rectf m_Rect;
    uint8_t m_LayoutChanged;
};

void RegisterClass_RectTransform();
