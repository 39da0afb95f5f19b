// SkinnedCloth: the mesh of the SkinnedMeshRenderer on its game object as
// cloth that follows the skin. Each frame the renderer hands over its skinned
// vertices; every cloth vertex may leave its skinned place by its own maximum
// distance (scaled by the fade); the cloth steps in one of the manager's cloth
// scenes on a worker and the result is written back into the renderer's
// buffer. The root bone's motion becomes drag and inertia.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/physics/Cloth.h"

#include <cstdint>
#include <vector>

class SkinnedMeshRenderer;

extern const char* const kClothCoefficientCountMismatch;

// Per simulation vertex, the same 16 bytes the kit and scripts use.
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f, maxDistanceBias = 0.0f, collisionSphereRadius = 0.5f, collisionSphereDistance = 0.0f;
    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};
static_assert(sizeof(ClothConstrainCoefficients) == 16, "scripts and the kit share the layout");

class SkinnedCloth : public Cloth
{
public:
    SkinnedCloth(MemoryLabel label, int creationMode);
    ~SkinnedCloth() override;

    int DynamicClassID() const override { return kClassSkinnedCloth; }
    void ResetToDefaults() override;
    void LateFrameUpdate() override;
    void ChangeEnabled(bool enabled) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void CreateCloth() override;
    void ReleaseCloth() override;

    // The late update with the frame's delta time given.
    void Advance(float deltaTime);
    // Copies count records (the caller checked count against the list) and applies them.
    void SetCoefficients(const ClothConstrainCoefficients* coefficients);
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    void ApplyCoefficients();
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    void SetEnabledFading(bool enabled, float fadeTime);
    float GetFade() const { return m_Fade; }
    float GetFadeTarget() const { return m_FadeTarget; }
    // What the renderer's skinning pass hands over (normals and tangents may be null).
    void SetUpSkinnedCloth(const void* positions, const void* normals, const void* tangents, int stride);
    // After the kit step, on the cloth scene's job: into the buffer handed over this frame, once.
    void WriteBackSimulation();
    // The maximum distances the kit holds now (the stored ones times the fade).
    std::vector<float> KitMaxDistances() const;

    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);
    static const char* GetClassStringStatic() { return "SkinnedCloth"; }
    QORTA_DECLARE_OBJECT_SERIALIZE(SkinnedCloth)

private:
    SkinnedMeshRenderer* Renderer() const;
    Vector3f RootPosition() const;
    void PointRenderer(SkinnedMeshRenderer* renderer);
    void ForgetRenderer();

    float m_Fade = 0, m_FadeTarget = 1, m_FadeTime = 0.1f;
    uint8_t m_ResetPositions = 1;
    uint8_t* m_OutputPositions = nullptr;
    uint8_t* m_OutputNormals = nullptr;
    uint8_t* m_OutputTangents = nullptr;
    Matrix4x4f m_InverseRootRotation = Matrix4x4f::Identity();
    int m_OutputStride = 0;
    int m_RendererID = 0; // the renderer whose cloth reference points here
    Vector3f m_LastRootPosition, m_RootVelocity;
    float m_WorldVelocityScale = 0.5f, m_WorldAccelerationScale = 1.0f;
    BehaviourListNode m_LateUpdateNode;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<ClothConstrainCoefficients> m_KitCoefficients;
};

void RegisterClass_SkinnedCloth();

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Cloth::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", kMetaFlag1);
}
