// Projector: its queue among the driver's renderables, the consistency
// repairs and the texture-space matrices of a draw.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/render/Projector.h"
#include "runtime/scene/gameobject/GameObject.h"

#include <gtest/gtest.h>

namespace
{
// Puts a projector on a fresh object and checks it from three sides: the queue the driver lists it
// under, the values CheckConsistency leaves in its frustum fields, and the matrices
// ComputeMatrices returns. Each test starts from NewProjector, which resets the component to its
// defaults, and the later tests then overwrite the fields they care about. QueueOf reads the
// driver's own list, so it shows what the driver sees and not what the projector believes.
class ProjectorTest : public LightTest
{
protected:
    Projector* NewProjector(const Vector3f& position = Vector3f(0, 0, 0))
    {
        Qorta::GameObject* gameObject = NewObject("Projector", false);
        TransformOf(gameObject)->SetLocalPosition(position);
        Projector* projector = Add<Projector>(gameObject, kClassProjector);
        // The fields get their defaults before the object goes live, so activation works on
        // settled values.
        projector->ResetToDefaults();
        gameObject->Activate();
        return projector;
    }
    int QueueOf(Projector* projector)
    {
        for (const auto& entry : Driver().GetRenderables())
            if (entry.second == projector)
                return entry.first;
        // The search goes by component pointer; -1 means that the driver does not list it.
        return -1;
    }
};

TEST_F(ProjectorTest, WithoutMaterialItJoinsAtQueue2501AndLeavesWhenDisabled)
{
    Projector* projector = NewProjector();
    EXPECT_EQ(QueueOf(projector), 2501);
    projector->ChangeEnabled(false);
    EXPECT_EQ(QueueOf(projector), -1);
    // Nothing to draw without a material.
    CameraCullOutput output;
    projector->DrawForCamera(output);
}

TEST_F(ProjectorTest, ConsistencyRepairsTheFrustum)
{
    Projector* projector = NewProjector();
    // A perspective near plane is raised to 0.01, and far is kept at least 0.01 from near on the
    // side where it already lies: 5 and 5 give 5.01, but 5 and 4.995 give 4.99.
    const struct
    {
        bool orthographic;
        float nearIn, farIn, nearOut, farOut;
    } cases[] = {{false, 0, 0, 0.01f, 0.02f}, {true, 5, 5, 5, 5.01f}, {true, 5, 4.995f, 5, 4.99f}, {false, 1, 50, 1, 50}};
    for (const auto& c : cases)
    {
        projector->m_Orthographic = c.orthographic;
        projector->m_NearClipPlane = c.nearIn;
        projector->m_FarClipPlane = c.farIn;
        projector->CheckConsistency();
        EXPECT_FLOAT_EQ(projector->m_NearClipPlane, c.nearOut) << c.orthographic << " " << c.nearIn;
        EXPECT_FLOAT_EQ(projector->m_FarClipPlane, c.farOut) << c.orthographic << " " << c.nearIn;
    }
    // Values too close to zero move out to a magnitude of 1e-8 and keep their sign; negative zero
    // counts as positive.
    projector->m_FieldOfView = -0.0f;
    projector->m_AspectRatio = -1e-9f;
    projector->CheckConsistency();
    EXPECT_EQ(projector->m_FieldOfView, 1e-8f);
    EXPECT_EQ(projector->m_AspectRatio, -1e-8f);
}

TEST_F(ProjectorTest, MatricesMapTheFrustumToTextureSpace)
{
    Projector* projector = NewProjector();
    // With near 1 and far 11, depth 6 gives a clip value of (6 - 1) / 10 = 0.5 and a distance of 6
    // / 11.
    projector->m_NearClipPlane = 1.0f;
    projector->m_FarClipPlane = 11.0f;
    const Projector::MatrixSet set = projector->ComputeMatrices(Matrix4x4f());
    const struct
    {
        Vector3f point;
        float u, v, distance, clip;
    } cases[] = {
        // On the axis (the projector looks down its +z): the middle of the image.
        {Vector3f(0, 0, 6), 0.5f, 0.5f, 6.0f / 11.0f, 0.5f},
        {Vector3f(0, 0, 11), 0.5f, 0.5f, 1.0f, 1.0f},
        {Vector3f(0, 0, 1), 0.5f, 0.5f, 1.0f / 11.0f, 0.0f},
        // At depth 6 the half height is 6·tan 30°: the top edge of the image.
        {Vector3f(0, 6.0f * 0.57735027f, 6), 0.5f, 1.0f, 6.0f / 11.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        const Vector3f p = set.projector.MultiplyPoint3(c.point);
        // MultiplyPoint3 leaves x and y undivided here, so w is built from the matrix's fourth row
        // for the perspective divide.
        const float w = set.projector.Get(3, 0) * c.point.x + set.projector.Get(3, 1) * c.point.y +
                        set.projector.Get(3, 2) * c.point.z + set.projector.Get(3, 3);
        EXPECT_NEAR(p.x / w, c.u, 1e-4) << c.point.y << " " << c.point.z;
        EXPECT_NEAR(p.y / w, c.v, 1e-4) << c.point.y << " " << c.point.z;
        EXPECT_NEAR(set.distance.MultiplyPoint3(c.point).x, c.distance, 1e-5) << c.point.z;
        EXPECT_NEAR(set.clip.MultiplyPoint3(c.point).x, c.clip, 1e-5) << c.point.z;
    }
}
} // namespace
