// Camera targets: the explicit buffers' checks, re-sorting and the current
// camera, the cubemap faces and their order, the cubemap-texture refusals,
// copying another camera, and the surfaces the shell takes away.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/tests/RenderTargetTestDevice.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/tests/CameraFixture.h"

namespace
{
// Reads back a flat grey per call (the face's number times 40) and records
// the cube uploads.
class CubeReadbackDevice : public RenderTargetTestDevice
{
public:
    // The value depends on how many reads came before: 0 for the first, 40 for the second, 80 for
    // the third. Six faces end at 200, which still fits in a byte. Just the requested rectangle is
    // written.
    bool ReadPixelsIntoTexture(const PixelBufferView& image, int, int, int width, int height, int destX,
                               int destY) override
    {
        // Bytes per pixel come from the row: 48 bytes for 16 pixels give 3. The lower bound of 1
        // avoids a division by zero for an empty image.
        const int bytes = image.rowBytes / std::max(image.width, 1);
        for (int y = destY; y < destY + height; ++y)
            for (int x = destX; x < destX + width; ++x)
                std::fill_n(image.data + y * image.rowBytes + x * bytes, bytes, uint8_t(reads * 40));
        ++reads;
        return true;
    }
    void TransferTextureCube(int, const uint8_t* data, int, int faceDataSize, int, int, int, uint32_t,
                             int) override
    {
        // Starts over on each upload, so the list describes the latest one. Faces lie one after
        // another in the data, and the first byte of each is kept as its sample.
        uploadedFaces.clear();
        for (int face = 0; face < 6; ++face)
            uploadedFaces.push_back(data[face * faceDataSize]);
    }
    int reads = 0;
    std::vector<int> uploadedFaces;
};

// Runs cameras on a recording test device with render textures, cube targets and the temporary
// texture pool enabled. Tests create textures through NewTexture, point cameras at them or at
// their separate buffers, and then compare what the device has bound and what the camera reports.
// Textures listed in m_Textures belong to the fixture until TearDown destroys them.
class CameraTargetTest : public CameraTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        CameraTest::AddStandIns(standIns);
        RegisterClass_Cubemap();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        // Set before textures are made, because creating them depends on what the device claims to
        // support.
        GfxCaps& caps = GetGfxCaps();
        caps.hasRenderTextures = 1;
        caps.hasRenderToCubeMap = 1;
        caps.npotRenderTextureLevel = 1;
        caps.maxRenderBufferSize = 4096;
        caps.maxCubeMapSize = 1024;
        caps.graphicsShaderLevel = 30;
        caps.hasDepthStencilRenderTextures = 1;
        for (int format : {0, 1, 2, 3})
            caps.supportsRenderTextureFormat[format] = 1;
        m_Device = QORTA_NEW(CubeReadbackDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        CreateTempRenderTexturePool();
        Registered<CameraSlots>().RenderScene = [](Camera&, CameraCullOutput&) {};
    }
    void TearDown() override
    {
        // No texture may still be the active target when it is destroyed below.
        RenderTexture::SetActive(nullptr);
        Registered<CameraSlots>().RenderScene = nullptr;
        // The textures go while the pool and the device still exist, since their surfaces came
        // from that device. The pool follows, and the device goes last.
        for (Object* object : m_Textures)
            DestroyObjectNoChecks(object);
        m_Textures.clear();
        DestroyTempRenderTexturePool();
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
        CameraTest::TearDown();
    }
    // Creates the surfaces at once, so ColorOf and DepthOf have something to return. Dimension 2
    // is a flat texture and 4 a cube. A test that destroys the result itself must also take it off
    // m_Textures.
    RenderTexture* NewTexture(int width, int height, int dimension = 2, int depthFormat = 2)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDimension(dimension);
        texture->SetDepthFormat(depthFormat);
        texture->Create();
        m_Textures.push_back(texture);
        return texture;
    }
    // Pairs the surface with its texture's instance ID, so the camera can tell which texture a
    // buffer belongs to.
    RenderBufferRef ColorOf(RenderTexture* texture)
    {
        return RenderBufferRef{texture->GetInstanceID(), texture->GetColorSurface()};
    }
    RenderBufferRef DepthOf(RenderTexture* texture)
    {
        return RenderBufferRef{texture->GetInstanceID(), texture->GetDepthSurface()};
    }
    static std::vector<int> Ids(const CameraRenderDriver::CameraList& list) { return {list.begin(), list.end()}; }

    CubeReadbackDevice* m_Device = nullptr;
    std::vector<Object*> m_Textures;
};
} // namespace

TEST_F(CameraTargetTest, SetTargetBuffersRejectsMixedOwnersAndSizes)
{
    RenderTexture* big = NewTexture(512, 512);
    RenderTexture* big2 = NewTexture(512, 512);
    RenderTexture* small = NewTexture(256, 256);
    // A default reference names no texture and stands for the screen.
    const RenderBufferRef screen{};
    struct Case
    {
        const char* what;
        std::vector<RenderBufferRef> colors;
        RenderBufferRef depth;
        const char* error; // null: accepted
    };
    // Buffers may come from different textures, as the last row shows with two colour textures.
    // What is refused is mixing texture with screen, or mixing sizes.
    const Case cases[] = {
        {"colour from texture and screen", {ColorOf(big), screen}, DepthOf(big),
         "You're trying to mix color buffers from RenderTexture and from screen."},
        {"colour from texture, depth from screen", {ColorOf(big)}, screen,
         "You're trying to mix color and depth buffers from RenderTexture and from screen."},
        {"colour from screen, depth from texture", {screen}, DepthOf(big),
         "You're trying to mix color and depth buffers from RenderTexture and from screen."},
        {"512, 512 and depth 256", {ColorOf(big), ColorOf(big2)}, DepthOf(small),
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
        {"colours 512 and 256", {ColorOf(big), ColorOf(small)}, DepthOf(big),
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
        {"two 512 colours, 512 depth", {ColorOf(big), ColorOf(big2)}, DepthOf(big), nullptr},
    };
    for (const Case& c : cases)
    {
        Camera* camera = NewCamera(c.what);
        LogCapture capture;
        const bool accepted = camera->SetTargetBuffers(int(c.colors.size()), c.colors.data(), c.depth);
        EXPECT_EQ(accepted, c.error == nullptr) << c.what;
        if (c.error != nullptr)
        {
            // A refusal logs one message, even though a case passes several buffers.
            ASSERT_EQ(capture.Messages().size(), 1u) << c.what;
            EXPECT_NE(capture.Messages()[0].find(c.error), std::string::npos) << c.what;
            // A fresh camera follows the back buffer with one colour slot and no owner. A refused
            // call must leave it that way, without keeping the buffers that were valid.
            EXPECT_EQ(camera->GetColorSurface(0), nullptr) << c.what << ": targets unchanged";
            EXPECT_EQ(camera->GetColorSurfaceCount(), 1) << c.what;
            EXPECT_EQ(camera->GetTargetBuffersOwner(), nullptr) << c.what;
        }
        else
        {
            EXPECT_TRUE(capture.Messages().empty()) << c.what;
            EXPECT_EQ(camera->GetColorSurfaceCount(), 2);
            EXPECT_EQ(camera->GetColorSurface(1), big2->GetColorSurface());
            EXPECT_EQ(camera->GetDepthSurface(), big->GetDepthSurface());
            // The owner is the texture that supplies the first colour buffer and the depth. The
            // target texture stays null, because buffers set this way are tracked separately.
            EXPECT_EQ(camera->GetTargetBuffersOwner(), big);
            EXPECT_EQ(camera->GetTargetTexture(), nullptr);
            // Explicit texture buffers are drawn into, not the back buffer.
            EXPECT_FALSE(camera->RendersDirectToBackBuffer(false));
            // Checks the binding on the device as well, so the accepted buffers are known to be
            // used and not just stored.
            camera->ActivateTargets(nullptr);
            EXPECT_EQ(m_Device->boundColor, big->GetColorSurface());
            EXPECT_EQ(m_Device->boundDepth, big->GetDepthSurface());
        }
    }
}

TEST_F(CameraTargetTest, SameTargetTwiceKeepsTheOrderAndTheCurrentCameraFollows)
{
    RenderTexture* first = NewTexture(64, 64);
    RenderTexture* second = NewTexture(32, 32);
    Camera* a = NewCamera("a", 0);
    Camera* b = NewCamera("b", 0);
    a->SetTargetTexture(PPtr<RenderTexture>(first));
    b->SetTargetTexture(PPtr<RenderTexture>(first));
    const std::vector<int> ordered = {a->GetInstanceID(), b->GetInstanceID()};
    ASSERT_EQ(Ids(Driver().GetOffscreenCameras()), ordered);
    // A re-sort would put a behind b, because a camera that is sorted in again goes after those of
    // equal depth. The change to the second texture further down shows exactly that.
    a->SetTargetTexture(PPtr<RenderTexture>(first));
    EXPECT_EQ(Ids(Driver().GetOffscreenCameras()), ordered) << "no re-sort: a stays before b of equal depth";

    // From one texture to another: the camera was and stays off-screen, so
    // it is current again after its re-sort.
    Driver().SetCurrentCamera(a);
    a->SetTargetTexture(PPtr<RenderTexture>(second));
    EXPECT_EQ(Ids(Driver().GetOffscreenCameras()), (std::vector<int>{b->GetInstanceID(), a->GetInstanceID()}));
    EXPECT_EQ(Driver().GetCurrentCamera(), a);
    EXPECT_EQ(a->GetColorSurface(0), second->GetColorSurface());

    // Back to the screen: the driver picks the first on-screen camera.
    Camera* onScreen = NewCamera("screen", -1);
    a->SetTargetTexture(PPtr<RenderTexture>());
    EXPECT_EQ(Driver().GetCurrentCamera(), onScreen);
    EXPECT_EQ(a->GetColorSurface(0), nullptr) << "the back buffer's surfaces are followed, not kept";
}

TEST_F(CameraTargetTest, DetachingSurfacesSendsTheirCamerasToTheBackBuffer)
{
    RenderTexture* texture = NewTexture(64, 64);
    RenderTexture* other = NewTexture(64, 64);
    Camera* onOld = NewCamera("old", 0);
    Camera* kept = NewCamera("kept", 0);
    onOld->SetTargetTexture(PPtr<RenderTexture>(texture));
    kept->SetTargetTexture(PPtr<RenderTexture>(other));
    // Only the depth surface is named, and that one match is enough to detach the camera from its
    // whole target.
    DetachCamerasFromSurfaces(nullptr, texture->GetDepthSurface());
    EXPECT_EQ(onOld->GetTargetTexture(), nullptr);
    EXPECT_EQ(onOld->GetDepthSurface(), nullptr);
    // The second camera uses another texture. The null colour argument must not count as a match
    // for it.
    EXPECT_EQ(kept->GetTargetTexture(), other);
}

TEST_F(CameraTargetTest, CubemapFacesRenderInOrderFromTheCameraPosition)
{
    RenderTexture* cube = NewTexture(32, 32, 4);
    // Deferred lighting has to be supported, or the camera would not be deferred to begin with and
    // the forward check below would prove nothing.
    GetGfxCaps().supportsDeferredLighting = 1;
    Camera* camera = NewCamera("probe", 0, Vector3f(1, 2, 3));
    camera->SetRenderingPath(kRenderPathDeferredLighting);
    // Differs from the 90 degrees a cube face needs, so both the change and its undoing can be
    // seen.
    camera->SetFieldOfView(60);
    struct Seen
    {
        int face;
        int path;
        float fov;
        Matrix4x4f view;
    };
    std::vector<Seen> seen;
    // Face, path, field of view and view matrix are changed for the duration of the render, so
    // they are copied while a face is being drawn.
    RecorderOf(camera)->onPreRender = [&] {
        seen.push_back({camera->GetCurrentCubeFace(), camera->GetRenderingPath(), camera->GetFieldOfView(),
                        camera->GetWorldToCameraMatrix()});
    };

    // Mask 0: nothing drawn, the device state is put back, still true.
    RenderTexture* before = NewTexture(16, 16);
    // A known texture and an unusual viewport are set first, so it shows if the call leaves its
    // own state behind.
    RenderTexture::SetActive(before);
    m_Device->AssignViewport(1, 2, 3, 4);
    EXPECT_TRUE(camera->RenderToCubemapRT(cube, 0));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(m_Device->GetActiveRenderTexture(), before);
    EXPECT_EQ(m_Device->Viewport(), (std::vector<int>{1, 2, 3, 4}));

    // Throws away the bindings logged so far, so the list below comes from the full render alone.
    m_Device->TakeLog();
    EXPECT_TRUE(camera->RenderToCubemapRT(cube, 63));
    ASSERT_EQ(seen.size(), 6u);
    std::vector<std::string> faceBinds;
    // Keeps the bindings that select a cube face. Those logged with face -1 select none and are
    // passed over. The rest is cut down to the face number, which leaves the order.
    for (const std::string& line : m_Device->TakeLog())
        if (line.rfind("bind targets", 0) == 0 && line.find("face -1") == std::string::npos)
            faceBinds.push_back(line.substr(line.find("face")));
    EXPECT_EQ(faceBinds, (std::vector<std::string>{"face 0", "face 1", "face 2", "face 3", "face 4", "face 5"}));
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(seen[face].face, face);
        EXPECT_EQ(seen[face].path, kRenderPathForward) << "a deferred camera draws its faces forward";
        EXPECT_EQ(seen[face].fov, 90.0f);
        // Row r of the view is the face basis row; the camera position maps to the origin.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(seen[face].view.Get(r, c), kCameraFaceBasis[face][r][c]) << face;
        // The view must move the camera's own position to the origin. The squared distance is
        // compared, so the limit of 1e-10 allows an offset of about 0.00001.
        const Vector3f origin = seen[face].view.MultiplyPoint3(Vector3f(1, 2, 3));
        EXPECT_NEAR(origin.x * origin.x + origin.y * origin.y + origin.z * origin.z, 0.0f, 1e-10f);
    }
    EXPECT_EQ(camera->GetRenderingPath(), kRenderPathDeferredLighting);
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    EXPECT_EQ(camera->GetCurrentCubeFace(), -1);
    // The square aspect used for the faces must not stay behind as a fixed value; the camera goes
    // back to deriving it from its target.
    EXPECT_TRUE(camera->IsAspectImplicit());
}

TEST_F(CameraTargetTest, CubemapRenderingRefusals)
{
    Camera* camera = NewCamera("probe");
    RenderTexture* flat = NewTexture(32, 32, 2);
    auto* alpha = static_cast<Cubemap*>(Object::CreateByClassID(kClassCubemap, 0, kMemBaseObject, kCreateObjectDefault));
    m_Textures.push_back(alpha);
    alpha->ResetFormatAndSize(16, 16, kTexFormatAlpha8, 0, 6, 0);
    struct Case
    {
        const char* what;
        // Held as a function so that the call runs after the loop has started capturing the log.
        std::function<bool()> render;
        const char* error;
    };
    const Case cases[] = {
        {"2D render texture", [&] { return camera->RenderToCubemapRT(flat, 63); }, "Render texture must be a cubemap"},
        {"Alpha8 cubemap", [&] { return camera->RenderToCubemapTexture(alpha, 63); },
         "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {"no cubemap", [&] { return camera->RenderToCubemapTexture(nullptr, 63); }, "Cubemap is null"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(c.render()) << c.what;
        ASSERT_EQ(capture.Messages().size(), 1u) << c.what;
        EXPECT_NE(capture.Messages()[0].find(c.error), std::string::npos) << c.what;
    }
    // A device that marks cube rendering unavailable refuses silently.
    GetGfxCaps().cubeRenderingUnavailable = 1;
    LogCapture capture;
    // The texture is a proper cube and the mask is full, so the capability is what causes this
    // refusal.
    EXPECT_FALSE(camera->RenderToCubemapRT(NewTexture(16, 16, 4), 63));
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(CameraTargetTest, CopyFromTakesSettingsButKeepsHDR)
{
    RenderTexture* texture = NewTexture(64, 32);
    Camera* source = NewCamera("source", 3, Vector3f(4, 5, 6));
    Camera* copy = NewCamera("copy", 0);
    source->GetGameObject().SetLayer(7);
    // Switched on in the source so that the copy's own "off" is recognisable afterwards.
    source->SetHDR(true);
    source->SetFieldOfView(33);
    source->SetNear(0.5f);
    source->SetFar(50);
    source->SetClearFlags(kCameraClearDepth);
    source->SetCullingMask(0x0F);
    source->SetRenderingPath(kRenderPathVertexLit);
    source->SetOrthographic(true);
    source->SetOrthographicSize(9);
    source->SetDepthTextureMode(2);
    source->SetTargetTexture(PPtr<RenderTexture>(texture));

    copy->CopyFrom(*source);
    EXPECT_EQ(copy->GetGameObject().GetLayer(), 7u);
    EXPECT_EQ(copy->GetPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(copy->GetDepth(), 3.0f);
    EXPECT_EQ(copy->GetFieldOfView(), 33.0f);
    EXPECT_EQ(copy->GetNear(), 0.5f);
    EXPECT_EQ(copy->GetFar(), 50.0f);
    EXPECT_EQ(copy->GetClearFlags(), uint32_t(kCameraClearDepth));
    EXPECT_EQ(copy->GetCullingMask(), 0x0Fu);
    EXPECT_EQ(copy->GetRenderingPath(), kRenderPathVertexLit);
    EXPECT_TRUE(copy->GetOrthographic());
    EXPECT_EQ(copy->GetOrthographicSize(), 9.0f);
    EXPECT_EQ(copy->GetDepthTextureMode(), 2);
    EXPECT_EQ(copy->GetTargetTexture(), texture);
    // Copying the target brings its surfaces along and moves the copy into the off-screen list.
    // Both cameras have depth 3 there, and the copy comes second.
    EXPECT_EQ(copy->GetColorSurface(0), texture->GetColorSurface());
    EXPECT_FALSE(copy->GetHDR()) << "HDR stays the copy's own";
    EXPECT_EQ(Ids(Driver().GetOffscreenCameras()), (std::vector<int>{source->GetInstanceID(), copy->GetInstanceID()}));

    // The filters stay too.
    ImageFilter filter;
    filter.component = RecorderOf(copy);
    copy->AddImageFilter(filter);
    // Copies a second time, now with a filter in place. A count of one means it was neither
    // dropped nor added twice.
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->GetRenderLoop().ImageFilterLists().finalFilters.size(), 1u);
}

TEST_F(CameraTargetTest, CubemapTextureGetsEveryMaskedFaceReadBackAndUploaded)
{
    Camera* camera = NewCamera("probe");
    auto* cubemap = static_cast<Cubemap*>(Object::CreateByClassID(kClassCubemap, 0, kMemBaseObject, kCreateObjectDefault));
    m_Textures.push_back(cubemap);
    ASSERT_TRUE(cubemap->ResetFormatAndSize(16, 16, kTexFormatRGB24, 0, 6, 0));
    // Marks every texel with 7, a value the device does not produce, so faces that were not
    // rendered can be recognised.
    std::fill_n(cubemap->GetRawImageData(), cubemap->GetRawImageDataSize(), uint8_t(7));
    std::vector<int> faces;
    RecorderOf(camera)->onPreRender = [&] { faces.push_back(int(faces.size())); };
    // Faces +X, +Y, +Z only (bits 0, 2, 4).
    EXPECT_TRUE(camera->RenderToCubemapTexture(cubemap, 0x15));
    EXPECT_EQ(faces.size(), 3u);
    EXPECT_EQ(m_Device->reads, 3);
    const uint8_t* texels = cubemap->GetRawImageData();
    const int faceBytes = cubemap->GetCompleteImageSize();
    // The reads return 0, 40 and 80 in turn and land in faces 0, 2 and 4.
    const int expected[6] = {0, 7, 40, 7, 80, 7}; // faces outside the mask keep their texels
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(texels[face * faceBytes], expected[face]) << face;
        // The last byte is checked along with the first, so a face that was filled only in part
        // would fail.
        EXPECT_EQ(texels[face * faceBytes + faceBytes - 1], expected[face]) << face << ": the whole face";
    }
    EXPECT_EQ(m_Device->uploadedFaces, (std::vector<int>(expected, expected + 6))) << "uploaded after the faces";
    EXPECT_EQ(cubemap->GetColorSpace(), 1);
    // Rendering goes through a texture borrowed from the pool. Its return is checked because a
    // texture kept back would stay in use after the call.
    EXPECT_EQ(TempRenderTexturePoolInstance()->HandedOutCount(), 0) << "the temporary texture went back";
    EXPECT_FALSE(m_Device->HasOpenFrame());
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
}

TEST_F(CameraTargetTest, BuffersOfAReleasedOrDestroyedTextureAreNotUsed)
{
    struct Case
    {
        const char* what;
        bool targetTexture; // else explicit buffers
        bool destroy;       // else released
    };
    for (const Case& c : {Case{"buffers, released", false, false}, Case{"buffers, destroyed", false, true},
                          Case{"target texture, destroyed", true, true}})
    {
        RenderTexture* texture = NewTexture(64, 64);
        Camera* camera = NewCamera(c.what);
        camera->SetClearFlags(kCameraClearDepth);
        if (c.targetTexture)
            camera->SetTargetTexture(PPtr<RenderTexture>(texture));
        else
            ASSERT_TRUE(camera->SetTargetBuffers(1, std::vector<RenderBufferRef>{ColorOf(texture)}.data(),
                                                 DepthOf(texture)));
        // Confirms that the texture is in use first. Without this, the opposite check after its
        // release could pass for a camera that had no target at all.
        EXPECT_FALSE(camera->RendersDirectToBackBuffer(false)) << c.what;
        if (c.destroy)
        {
            // The texture just created is the last in the list. It is taken off before it is
            // destroyed, so TearDown does not destroy it again. A released texture still exists
            // and stays listed.
            m_Textures.pop_back();
            DestroyObjectNoChecks(texture);
        }
        else
            texture->Release();
        // The surfaces went with the texture: the camera draws to the back
        // buffer instead of binding freed surfaces.
        EXPECT_TRUE(camera->RendersDirectToBackBuffer(false)) << c.what;
        // Null surfaces have to be resolved to the device's back buffer at this point, for colour
        // and depth alike.
        camera->ActivateTargets(nullptr);
        EXPECT_EQ(m_Device->boundColor, m_Device->ReadBackBufferColor()) << c.what;
        EXPECT_EQ(m_Device->boundDepth, m_Device->ReadBackBufferDepth()) << c.what;
    }
}
