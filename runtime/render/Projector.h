// Projector: throws its material onto the visible renderers inside its
// frustum (decals, blob shadows). While enabled and active it is a
// renderable of the camera render driver under its material's queue (2000
// moved to 2501, after the opaque geometry), and each draw hands every
// renderer it reaches the "_Projector", "_ProjectorDistance" and
// "_ProjectorClip" matrices.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/shaders/Material.h"

enum : ClassID
{
    kClassProjector = 119,
};

class Projector : public Behaviour, public Renderable
{
public:
    static constexpr int kDefaultQueue = 2501;

    Projector(MemoryLabel label, int creationMode);
    ~Projector() override;
    int DynamicClassID() const override { return kClassProjector; }
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void DrawForCamera(CameraCullOutput& output) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Projector)
    static const char* GetClassStringStatic() { return "Projector"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // The queue it joins the driver's renderables under.
    int RenderQueue() const;

    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    PPtr<Qorta::Material> m_Material;
    BitField m_IgnoreLayers{0};

    struct MatrixSet
    {
        Matrix4x4f projector;
        Matrix4x4f distance;
        Matrix4x4f clip;
        Matrix4x4f frustum;
    };
    // From the projector's world-to-local matrix without scale.
    MatrixSet ComputeMatrices(const Matrix4x4f& worldToLocal) const;
};

void RegisterClass_Projector();

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kMetaFlag800);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kMetaFlag800);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", kMetaFlag800);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.AlignTo4();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", kMetaFlag800);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}
