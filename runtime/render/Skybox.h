// Skybox: the component that lets one camera's game object override the
// scene's sky material, and the routine that draws a sky material as a cube
// centred on the camera behind everything else: six passes draw the six
// faces of a six-sided sky; otherwise every pass draws the whole cube with
// the direction from the camera as its texture coordinate (a cube map).
#pragma once

#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/shaders/Material.h"

class Camera;

enum : ClassID
{
    kClassSkybox = 45,
};

class Skybox : public Behaviour
{
public:
    Skybox(MemoryLabel label, int creationMode);
    ~Skybox() override;
    int DynamicClassID() const override { return kClassSkybox; }
    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}

    QORTA_DECLARE_OBJECT_SERIALIZE(Skybox)
    static const char* GetClassStringStatic() { return "Skybox"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    Qorta::Material* GetMaterial() const { return m_CustomSkybox.Resolve(); }
    void SetMaterial(Qorta::Material* material) { m_CustomSkybox = material; }

    // Draws the material's sky around the camera; nothing for null.
    static void RenderSkybox(Qorta::Material* material, Camera& camera);

private:
    PPtr<Qorta::Material> m_CustomSkybox;
};

// The camera's sky: an enabled Skybox on its game object whose material
// resolves, else the scene's sky material, else null.
Qorta::Material* FindSkyboxMaterial(Camera& camera);
// The script API's sky clear: with a camera that has a sky material, its sky
// projection and view go to the device, depth and stencil are cleared when
// asked, and the sky is drawn. Nothing without a camera or a sky material.
void ClearWithSkybox(bool clearDepth, Camera* camera);
void RegisterClass_Skybox();

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kMetaFlag800);
}
