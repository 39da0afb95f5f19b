// Camera rendering: the messages of a frame and their order, rendering from
// inside a render, replacement renders without messages, on-demand renders of
// disabled cameras, the soft-particles keyword and HDR decisions, the camera's
// built-in values and the two stereo eyes.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/settings/QualitySettings.h"

#include <cmath>

namespace
{
// Renders camera frames on a null device with an empty scene-drawing callback, so the tests see
// what surrounds the drawing: messages, keywords, built-in values and the state a camera gets back
// afterwards. SetUp places a quality settings object with a single level in the global slot. The
// table tests then change that level and the process-wide device capabilities from case to case,
// and TearDown resets both. Camera::Render needs a cull output that was filled beforehand, while
// RenderImmediately and a driver frame do the culling themselves.
class CameraRenderTest : public CameraTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        CameraTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassQualitySettings; }),
                       standIns.end());
        RegisterClass_QualitySettings();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
        // The render loop has tests of its own; here a frame draws nothing.
        Registered<CameraSlots>().RenderScene = [](Camera&, CameraCullOutput&) {};
        m_Quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        m_Quality->ResetToDefaults();
        // One level and index 0 make Level() the current quality, so an edit through it applies at
        // once.
        m_Quality->m_QualitySettings.assign(1, QualitySettings::DefaultLevel(0));
        m_Quality->m_CurrentQuality = 0;
        SetGlobalManagerSlot(kQualitySettingsSlot, m_Quality);
    }
    void TearDown() override
    {
        Registered<CameraSlots>().RenderScene = nullptr;
        // The slot is emptied before the object is destroyed, so the table does not keep a
        // dangling pointer.
        SetGlobalManagerSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Quality);
        SetCurrentGfxDevice(nullptr);
        // Capabilities and keywords are global. Values left by one test would otherwise decide the
        // outcome of the next.
        GetGfxCaps().ResetToDefaults();
        GlobalShaderKeywords().mask = 0;
        CameraTest::TearDown();
    }
    QualitySetting& Level() { return m_Quality->m_QualitySettings[0]; }
    // The default position is 10 units back from the origin, which puts a renderer at the origin
    // in view.
    Camera* LoggingCamera(const char* name, const Vector3f& position = Vector3f(0, 0, -10))
    {
        Camera* camera = NewCamera(name, 0, position);
        RecorderOf(camera)->logRender = true;
        return camera;
    }
    static bool Logged(LogCapture& capture, const char* text)
    {
        // Searches for a part of the message, so text added around it does not matter.
        for (const std::string& message : capture.Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

    QualitySettings* m_Quality = nullptr;
};

const char kRenderingWarning[] = "Attempting to render from a camera that is currently rendering.";
} // namespace

TEST_F(CameraRenderTest, AFrameSendsItsMessagesInOrder)
{
    // Created first but given depth 1, so it has to render after "a". Creation order alone would
    // give the opposite result.
    LoggingCamera("b", Vector3f(0, 0, -10))->SetDepth(1);
    LoggingCamera("a");
    NewRenderer("cube");
    Prepare();
    // Comes after the preparation, because it marks the entries that are in the scene at that
    // moment.
    WantWillRenderObject();
    WillRenderHook() = [&](const std::string& name) { SceneLog().push_back(name + " will render"); };
    // "cube visible" is logged once, since the cube is already visible when b culls. The
    // will-render message is sent for both cameras.
    EXPECT_EQ(Order(), (std::vector<std::string>{"a culls", "cube visible", "cube will render", "a pre render",
                                                 "a post render",
                                                 "b culls", "cube will render", "b pre render", "b post render"}));
}

TEST_F(CameraRenderTest, RenderingFromOnPostRenderWarnsAndDrawsNothing)
{
    Camera* camera = LoggingCamera("camera");
    Prepare();
    // Culled ahead of the frame, so the nested render gets a valid output and can be refused only
    // because the camera is busy. The line this cull logs is dropped when Order clears the log.
    CameraCullOutput again;
    camera->Cull(again);
    ASSERT_TRUE(again.valid);
    int nested = 0;
    // Runs while the camera is still rendering. If the nested call went through, it would send
    // another post-render message and come back here; a count of one shows that it stopped early.
    RecorderOf(camera)->onPostRender = [&] {
        ++nested;
        camera->Render(again, kRenderFlagSetRenderTarget);
    };
    LogCapture capture;
    EXPECT_EQ(Order(), (std::vector<std::string>{"camera culls", "camera pre render", "camera post render"}));
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(Logged(capture, kRenderingWarning));
    // The refused call and the end of the outer render must together leave the flag cleared.
    EXPECT_FALSE(camera->IsRendering());
}

TEST_F(CameraRenderTest, ReplacementRendersSendNoRenderMessagesAndOnDemandRendersDisabledCameras)
{
    Camera* camera = LoggingCamera("camera");
    Prepare();
    CameraCullOutput output;
    camera->CullWithOptions(nullptr, "", output);
    // Removes the line logged by the cull above, so the log shows what the replacement render
    // alone sends.
    SceneLog().clear();
    camera->Render(output, kRenderFlagStandalone | kRenderFlagSetRenderTarget | kRenderFlagExplicitShaderReplace);
    EXPECT_TRUE(TakeLog().empty());
    // On demand: culled and rendered although disabled; the current camera comes back.
    Camera* other = NewCamera("other");
    // A different camera is made current, so that putting it back can be told apart from leaving
    // the rendered one in place.
    Driver().SetCurrentCamera(other);
    camera->ChangeEnabled(false);
    camera->RenderImmediately(kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"camera culls", "camera pre render", "camera post render"}));
    EXPECT_EQ(Driver().GetCurrentCamera(), other);
    // Without restoring, the rendered camera stays current.
    camera->RenderImmediately(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr, "");
    EXPECT_EQ(Driver().GetCurrentCamera(), camera);
}

TEST_F(CameraRenderTest, SoftParticlesKeywordTable)
{
    struct Case
    {
        bool soft;
        int path;
        int depthMode;
        bool depthFormat;
        bool on;
    };
    // The keyword is expected on when soft particles are on, the depth format is supported, and
    // either the path is 2 or the depth mode is 1. Row four meets this with path 1 and mode 1; row
    // five changes the mode to 2 and loses it.
    const Case cases[] = {
        {true, 2, 0, true, true},   // deferred: the pre-pass gives depth anyway
        {true, 2, 2, true, true},   // depth-normals only, still deferred
        {true, 1, 0, true, false},  // forward without a depth texture
        {true, 1, 1, true, true},   // forward with one
        {true, 1, 2, true, false},  // depth-normals only
        {false, 1, 1, true, false}, // soft particles off
        {true, 1, 1, false, false}, // no depth render-texture format
        {false, 2, 0, true, false},
    };
    // These capabilities stay the same for all rows. Support for the depth format is set per row
    // inside the loop.
    GfxCaps& caps = GetGfxCaps();
    caps.supportsDeferredLighting = 1;
    caps.hasRenderTextures = 1;
    caps.graphicsShaderLevel = 30;
    caps.hasDepthTextures = 1;
    Camera* camera = NewCamera("camera");
    const int keyword = ShaderKeywordIndex("SOFTPARTICLES_ON");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "soft " << c.soft << " path " << c.path << " mode " << c.depthMode
                                        << " format " << c.depthFormat);
        Level().softParticles = c.soft;
        camera->SetRenderingPath(c.path);
        camera->SetDepthTextureMode(c.depthMode);
        caps.supportsRenderTextureFormat[kRTFormatDepth] = c.depthFormat;
        // Starting from "on" makes the rows that expect "off" meaningful: the camera has to clear
        // the keyword, not merely leave it alone.
        GlobalShaderKeywords().Enable(keyword); // left over from another camera
        CameraCullOutput output;
        camera->RenderDepthTextures(output);
        EXPECT_EQ(GlobalShaderKeywords().IsEnabled(keyword), c.on);
        // No depth shader is loaded: nothing was taken.
        EXPECT_EQ(camera->GetDepthTexture(), nullptr);
    }
}

TEST_F(CameraRenderTest, HDRTable)
{
    struct Case
    {
        bool hdr;
        bool formatSupported;
        int antiAliasing;
        int path;
        bool using_;
    };
    // HDR is used when it is asked for, the format is supported, and there is either no
    // anti-aliasing or path 2. Four samples on path 1 turn it off; the same four on path 2 do not.
    const Case cases[] = {
        {true, true, 0, 1, true},   {false, true, 0, 1, false}, {true, false, 0, 1, false},
        {true, true, 4, 1, false},  // forward with anti-aliasing
        {true, true, 4, 2, true},   // deferred keeps HDR
        {true, false, 4, 2, false},
    };
    GfxCaps& caps = GetGfxCaps();
    caps.supportsDeferredLighting = 1;
    caps.hasRenderTextures = 1;
    caps.graphicsShaderLevel = 30;
    Camera* camera = NewCamera("camera");
    // The device is asked which format it uses for HDR, so the table switches support for the one
    // the camera will check.
    const int hdrFormat = CurrentGfxDevice().DefaultHDRRenderTextureFormat();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "hdr " << c.hdr << " format " << c.formatSupported << " aa "
                                        << c.antiAliasing << " path " << c.path);
        camera->SetHDR(c.hdr);
        caps.supportsRenderTextureFormat[hdrFormat] = c.formatSupported;
        Level().antiAliasing = c.antiAliasing;
        camera->SetRenderingPath(c.path);
        EXPECT_EQ(camera->GetHdr(), c.using_);
        LogCapture capture;
        camera->WarnIfHDRUnsupported();
        // The two warnings are independent. The last row, with four samples on path 2 and no
        // format support, expects the format warning alone.
        EXPECT_EQ(Logged(capture, "HDR and MultisampleAntiAliasing"), c.hdr && c.antiAliasing > 0 && c.path == 1);
        EXPECT_EQ(Logged(capture, "HDR RenderTexture format is not supported"), c.hdr && !c.formatSupported);
    }
}

TEST_F(CameraRenderTest, CameraBuiltInValues)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(1, 2, -10));
    camera->SetNear(0.5f);
    camera->SetFar(100.0f);
    Driver().SetWindowRect(Rectf(0, 0, 64, 32));
    // Fills the device's built-in values from the camera and the window rectangle, so both are set
    // before this call.
    camera->SetupRender(0);
    const BuiltinShaderParamValues& values = CurrentGfxDevice().GetBuiltinParamValues();
    const Vector4f position = values.GetVectorParam(kShaderVecWorldSpaceCameraPos);
    EXPECT_EQ(position, Vector4f(1, 2, -10, 0));
    const Vector4f projection = values.GetVectorParam(kShaderVecProjectionParams);
    EXPECT_FLOAT_EQ(projection.y, 0.5f);
    EXPECT_FLOAT_EQ(projection.z, 100.0f);
    // The fourth component is one over the far distance: 1 / 100 = 0.01.
    EXPECT_FLOAT_EQ(projection.w, 0.01f);
    const Vector4f screen = values.GetVectorParam(kShaderVecScreenParams);
    // Width and height, followed by one plus the reciprocal of each: 1 + 1/64 = 1.015625 and 1 +
    // 1/32 = 1.03125.
    EXPECT_EQ(screen, Vector4f(64, 32, 1.0f + 1.0f / 64, 1.0f + 1.0f / 32));
    const Vector4f z = values.GetVectorParam(kShaderVecZBufferParams);
    // Far over near is 100 / 0.5 = 200. That gives x = 1 - 200 = -199 and y = 200; dividing both
    // by the far distance gives z = -1.99 and w = 2.
    EXPECT_FLOAT_EQ(z.x, 1.0f - 200.0f);
    EXPECT_FLOAT_EQ(z.y, 200.0f);
    EXPECT_FLOAT_EQ(z.z, (1.0f - 200.0f) / 100.0f);
    EXPECT_FLOAT_EQ(z.w, 2.0f);
    // The index is looked up by name, and the assertion stops the test before an unset -1 could be
    // used.
    int grey = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("qorta_ColorSpaceGrey", grey));
    EXPECT_EQ(values.GetVectorParam(grey), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    int deltaTime = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("qorta_DeltaTime", deltaTime));
    EXPECT_FLOAT_EQ(values.GetVectorParam(deltaTime).x, 0.005f) << "no time: the smallest delta";
}

TEST_F(CameraRenderTest, StereoEyesDifferInViewXAndProjectionSkew)
{
    // A separation of zero is the control: both eyes must then match the plain camera.
    for (float separation : {0.1f, 0.0f})
    {
        SCOPED_TRACE(separation);
        Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
        camera->SetStereoSeparation(separation);
        camera->SetStereoConvergence(5.0f);
        // The matrices without any eye offset, taken before the render. They are the base for each
        // eye's shift and for the check that everything is restored.
        const Matrix4x4f view = camera->GetWorldToCameraMatrix();
        const Matrix4x4f projection = camera->GetProjectionMatrix();
        std::vector<Matrix4x4f> views, projections;
        // The eye matrices are in place only during the render, so they are copied from inside it,
        // one pair per eye.
        RecorderOf(camera)->onPreRender = [&] {
            views.push_back(camera->GetWorldToCameraMatrix());
            projections.push_back(camera->GetProjectionMatrix());
        };
        camera->RenderStereo(kRenderFlagSetRenderTarget);
        ASSERT_EQ(views.size(), 2u);
        // Half the separation over the convergence distance, divided by the half width of the view
        // at distance one, and negated. With separation 0.1, convergence 5, a field of view of 60
        // degrees and aspect 1, that is -0.01 / 0.577, about -0.0173.
        const float k = -(separation * 0.5f / 5.0f) /
                        (std::tan(camera->GetFieldOfView() * 0.5f / 360.0f * 2.0f * 3.14159265358979f) *
                         camera->GetAspect());
        for (int eye = 0; eye < 2; ++eye)
        {
            // Eye 0 gives -1 and eye 1 gives +1, so the shifts mirror each other. At separation
            // 0.1 the view moves by -0.05 and +0.05.
            const float e = float(2 * eye - 1);
            for (int i = 0; i < 16; ++i)
            {
                // Walks all sixteen elements. Only row 0, column 3 of the view and row 0, column 2
                // of the projection may differ from the base.
                const int row = i % 4, column = i / 4;
                const float viewShift = row == 0 && column == 3 ? e * 0.5f * separation : 0.0f;
                const float projectionShift = row == 0 && column == 2 ? e * k : 0.0f;
                EXPECT_NEAR(views[size_t(eye)].Get(row, column), view.Get(row, column) + viewShift, 1e-6f)
                    << eye << " " << row << column;
                EXPECT_NEAR(projections[size_t(eye)].Get(row, column), projection.Get(row, column) + projectionShift,
                            1e-6f)
                    << eye << " " << row << column;
            }
        }
        for (int i = 0; i < 16; ++i)
        {
            // Compared exactly, without a tolerance, because restoring must not leave even a
            // rounding difference.
            EXPECT_EQ(camera->GetWorldToCameraMatrix().GetPtr()[i], view.GetPtr()[i]) << i;
            EXPECT_EQ(camera->GetProjectionMatrix().GetPtr()[i], projection.GetPtr()[i]) << i;
        }
        // Equal numbers are not enough: the camera must also go back to deriving its projection
        // instead of keeping a fixed matrix.
        EXPECT_TRUE(camera->IsProjectionImplicit());
        DestroyObjectWithChecks(&camera->GetGameObject(), 1);
    }
}

TEST_F(CameraRenderTest, ATargetTextureDestroyedAfterTheFrameIsNoLongerTheCurrentTarget)
{
    Camera* camera = LoggingCamera("targeted");
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, 0));
    texture->SetWidth(32);
    texture->SetHeight(32);
    camera->SetTargetTexture(PPtr<RenderTexture>(texture));
    Prepare();
    // The frame makes the texture the camera's current target, which the next check confirms
    // before the texture is destroyed.
    Driver().RenderOffscreenCameras();
    EXPECT_EQ(camera->GetCurrentTarget(), texture);
    DestroyObjectNoChecks(texture);
    // The camera must answer null here, not hand out a pointer to the destroyed texture.
    EXPECT_EQ(camera->GetCurrentTarget(), nullptr);
}
