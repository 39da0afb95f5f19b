// The legacy screen-space GUI: a GUIElement is drawn flat over a camera's
// image by that camera's GUILayer. Enabled, active elements join one global
// registry through pending operations that take effect at the next layer draw.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/Behaviour.h"

#include <vector>

class GUIElement : public Behaviour
{
public:
    static constexpr ClassID kClassID = 133;

    GUIElement(MemoryLabel label, int creationMode);

    // Draws into the camera's pixel rectangle (origin at 0, y up).
    virtual void Draw(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels for the camera's pixel rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    // Whether the point (pixels, y up) lies in the element's screen rectangle.
    bool HitTestRect(const Vector2f& point, const Rectf& cameraRect);
    // The local z of the element's transform: higher draws later and wins hits.
    float GetDepth() const;
    // The transform's world position and scale; (0, 0, 0) and (1, 1, 1) without one.
    void WorldPositionAndScale(Vector3f& position, Vector3f& scale) const;

    static void RegisterClass();
};

// The registered element IDs in ascending order, with the adds and removes
// not yet applied.
namespace GUIElementRegistry
{
struct PendingOperation
{
    bool add;
    int instanceID;
};
void Create();
void Destroy();
// Applies the pending operations in order and clears them.
void ApplyPending();
const std::vector<int>& Registered();
const std::vector<PendingOperation>& Pending();
} // namespace GUIElementRegistry

void RegisterClass_GUIElement();
