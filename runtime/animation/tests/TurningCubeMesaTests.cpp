// The demo's turning cube on the OpenGL ES 2.0 device on Mesa: the stored
// turning clip (rotation compressed) is read back and sampled onto the demo
// cube at 0 and 90 degrees, and the middle of the 16 x 16 target shows the
// colour of the face that the rotation turns towards the viewer, found here
// from the rotation's own formula.
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/animation/SampleAnimationClip.h"
#include "runtime/mesh/tests/MeshMesaFixture.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "tools/writers/DemoCubeMesh.h"
#include "tools/writers/DemoTurningClip.h"

#include <cmath>

namespace
{
class TurningCubeMesaTest : public MeshMesaTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshMesaTest::AddStandIns(standIns);
        RegisterAnimationModuleClasses(nullptr);
    }
};

// Identity view and projection with back faces culled (the cube is wound for
// a viewer looking along +z): the face seen is the one whose outward normal,
// turned by degrees about y, points most towards -z.
Pixel FaceTowardsViewer(float degrees)
{
    const float radians = degrees * 3.14159265f / 180.0f;
    int best = 0;
    float nearest = 2.0f;
    for (int f = 0; f < 6; ++f)
    {
        const Vector3f n = kDemoCubeFaces[f].normal;
        const float z = -n.x * std::sin(radians) + n.z * std::cos(radians);
        if (z < nearest)
            nearest = z, best = f;
    }
    const uint8_t* c = kDemoCubeFaces[best].color;
    return Pixel{ c[0], c[1], c[2], 255 };
}
} // namespace

TEST_F(TurningCubeMesaTest, TheSampledTurnShowsTheFaceItTurnsToTheViewer)
{
    AnimationClip* stored = NewDemoTurningClip();
    DynamicArray<UInt8> bytes;
    WriteObjectToMemory(*stored, bytes, 0);
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    ReadObjectFromMemory(*clip, bytes, 0);
    clip->AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_TRUE(clip->GetCompressed());

    MeshRenderer* cube = NewMeshObject("cube", NewDemoCubeMesh());
    for (float degrees : { 0.0f, 90.0f, 180.0f, 270.0f })
    {
        SCOPED_TRACE(degrees);
        SampleAnimationClip(*cube->GetGameObjectPtr(), *clip, degrees / DemoTurningClip::kDegreesPerSecond,
                            clip->GetWrapMode());
        m_Target->Device().ApplyRasterState(m_Target->Raster(kCullBack));
        m_Target->Clear(0, 0, 0, 1);
        m_Target->Device().SetVertexColorsPresent(true);
        const Matrix4x4f world = TransformOf(cube->GetGameObjectPtr())->GetLocalToWorldMatrix();
        m_Target->Device().AssignWorldMatrix(world.GetPtr());
        cube->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
        const int middle = MeshGlesTarget::kSize / 2;
        EXPECT_TRUE(PixelNear(m_Target->ReadPixel(middle, middle), FaceTowardsViewer(degrees)))
            << m_Target->ReadPixel(middle, middle)[0] << " " << m_Target->ReadPixel(middle, middle)[1] << " "
            << m_Target->ReadPixel(middle, middle)[2];
    }
}
