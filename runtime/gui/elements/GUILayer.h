// The behaviour that, on a camera's game object, draws every enabled GUI
// element over that camera's picture by depth and answers which element lies
// under a screen point. Its class set-up owns the element registry and fills
// the camera's GUI-layer slot.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/Behaviour.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
public:
    static constexpr ClassID kClassID = 92;

    GUILayer(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassID; }
    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}

    void RenderGUIElements();
    // The topmost element under the screen point (pixels, y up), or null.
    GUIElement* HitTest(const Vector3f& screenPoint);

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
};

void RegisterClass_GUILayer();
