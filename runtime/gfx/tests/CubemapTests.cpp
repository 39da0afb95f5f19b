// Cubemap: face refusals, the one cube upload (refused for fewer than six
// stored faces), per-face mip chains, and the seam smoothing checked as
// properties: cube corners take the mean of their three faces, the two
// texels of a shared edge agree, a 1 x 1 level is uniform.
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/tests/Texture2DTestSupport.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <cstring>

namespace cubemap_tests
{
using CubemapTest = Texture2DFixture;

bool Logged(LogCapture& log, const char* text)
{
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// Six faces of size s, each texel a value that differs per face and position.
struct FloatFaces
{
    explicit FloatFaces(int s) : size(s)
    {
        for (int f = 0; f < 6; ++f)
        {
            storage[f].resize((size_t)s * s * 4);
            for (int i = 0; i < s * s; ++i)
                for (int c = 0; c < 4; ++c)
                    storage[f][(size_t)i * 4 + c] = (float)(f * 0.15 + (i % 7) * 0.01 + c * 0.02);
            pointers[f] = storage[f].data();
        }
    }
    float& At(int face, int x, int y, int c) { return storage[face][((size_t)y * size + x) * 4 + c]; }
    int size;
    std::vector<float> storage[6];
    float* pointers[6];
};

// The texel of a side at position k (sides 0: x = 0, 1: x = s-1, 2: y = 0, 3: y = s-1).
std::pair<int, int> SideXY(int size, int side, int k)
{
    switch (side)
    {
    case 0: return { 0, k };
    case 1: return { size - 1, k };
    case 2: return { k, 0 };
    default: return { k, size - 1 };
    }
}

TEST_F(CubemapTest, FacesMustBeSquarePowersOfTwo)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    for (const Case& c : { Case{ 128, 64, "Cubemap faces must be square" },
                           Case{ 100, 100, "Texture has non-power of two size" }, Case{ 16, 16, nullptr } })
    {
        Cubemap* cube = Make<Cubemap>(kClassCubemap);
        LogCapture log;
        EXPECT_EQ(cube->ResetFormatAndSize(c.width, c.height, kTexFormatRGBA32, 0, 1, 0), c.message == nullptr);
        if (c.message != nullptr)
            EXPECT_TRUE(Logged(log, c.message)) << c.message;
        else
            EXPECT_EQ(cube->GetImageCount(), 6);
    }
}

TEST_F(CubemapTest, UploadsSixFacesAsOneCubeAndClamps)
{
    Cubemap* cube = Make<Cubemap>(kClassCubemap);
    ASSERT_TRUE(cube->ResetFormatAndSize(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 1, 0));
    cube->RegenerateMipsAndSend();
    ASSERT_EQ(m_Device->transfers.size(), 1u);
    const RecordedTransfer& t = m_Device->transfers[0];
    EXPECT_EQ(t.faceDataSize, cube->GetCompleteImageSize());
    EXPECT_EQ((int)t.bytes.size(), 6 * cube->GetCompleteImageSize());
    EXPECT_EQ(t.mipCount, 3);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, TextureSettings::kWrapClamp);
    EXPECT_EQ(cube->ReadDimension(), 4);
}

// A stored cube map with three faces: the upload would read six.
TEST_F(CubemapTest, FewerThanSixStoredFacesAreNotUploaded)
{
    Texture2D* flat = MakeFilled(4, 4, kTexFormatRGBA32, false, [](int, int, int) { return (uint8_t)1; });
    ASSERT_TRUE(flat->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 3, 0));
    std::string bytes = WriteWithBody(*flat);
    bytes.append(4, '\0'); // no source textures
    Cubemap* cube = Make<Cubemap>(kClassCubemap);
    ReadWithBody(*cube, bytes);
    ASSERT_EQ(cube->GetImageCount(), 3);
    LogCapture log;
    cube->SendUnchanged();
    EXPECT_TRUE(Logged(log, "GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    EXPECT_TRUE(m_Device->transfers.empty());
    cube->RegenerateMipLevels(); // no mip maps: nothing to say
}

// Stored faces that are not square: the face operations walk s x s texels
// per level and would run past each face.
TEST_F(CubemapTest, NonSquareStoredFacesAreNotRebuiltOrSmoothed)
{
    Texture2D* flat = Make();
    ASSERT_TRUE(flat->ResetFormatAndSize(8, 2, kTexFormatRGBA32, kTexture2DMipMaps, 6, 0));
    std::string bytes = WriteWithBody(*flat);
    bytes.append(4, '\0'); // no source textures
    Cubemap* cube = Make<Cubemap>(kClassCubemap);
    ReadWithBody(*cube, bytes);
    ASSERT_NE(cube->GetRawImageData(), nullptr);
    const std::vector<uint8_t> before(cube->GetRawImageData(),
                                      cube->GetRawImageData() + cube->GetRawImageDataSize());
    LogCapture log;
    cube->RegenerateMipLevels();
    cube->SmoothEdges(2);
    EXPECT_TRUE(Logged(log, "Cubemap faces must be square"));
    EXPECT_EQ(0, memcmp(before.data(), cube->GetRawImageData(), before.size()));
}

// The device walks mip count levels of the device face size through each
// face: that walk must stay inside the stored face.
TEST_F(CubemapTest, CubeUploadNeverWalksPastAFace)
{
    struct Case
    {
        int size;
        TextureFormat format;
        int npotLevel;
    };
    for (const Case& c : { Case{ 2, kTexFormatDXT1, 2 }, Case{ 1, kTexFormatDXT5, 2 }, Case{ 100, kTexFormatRGBA32, 1 },
                           Case{ 4, kTexFormatRGBA32, 1 } })
    {
        SCOPED_TRACE(c.size);
        GetGfxCaps().npotLevel = 2;
        Texture2D* flat = Make();
        ASSERT_TRUE(flat->ResetFormatAndSize(c.size, c.size, c.format, kTexture2DMipMaps, 6, 0));
        std::string bytes = WriteWithBody(*flat);
        bytes.append(4, '\0');
        GetGfxCaps().npotLevel = c.npotLevel;
        Cubemap* cube = Make<Cubemap>(kClassCubemap);
        ReadWithBody(*cube, bytes);
        ASSERT_NE(cube->GetRawImageData(), nullptr);
        m_Device->transfers.clear();
        cube->SendUnchanged();
        for (const RecordedTransfer& t : m_Device->transfers)
            EXPECT_LE(MipLevelByteOffset(t.width, t.width, (TextureFormat)t.format, t.mipCount), t.faceDataSize)
                << t.width << " wide, " << t.mipCount << " levels";
        if (c.size == 4)
        {
            EXPECT_EQ(m_Device->transfers.size(), 1u);
        }
    }
}

TEST_F(CubemapTest, StoredFormKeepsSourceTextures)
{
    Cubemap* cube = Make<Cubemap>(kClassCubemap);
    ASSERT_TRUE(cube->ResetFormatAndSize(2, 2, kTexFormatAlpha8, 0, 6, 0));
    const std::string bytes = WriteWithBody(*cube);
    Cubemap* loaded = Make<Cubemap>(kClassCubemap);
    EXPECT_EQ(ReadWithBody(*loaded, bytes), bytes.size());
    EXPECT_EQ(loaded->GetSourceTextures().size(), 6u);
    EXPECT_EQ(loaded->GetRawImageDataSize(), 24);
}

TEST_F(CubemapTest, CompressedFacesKeepTheirMipMaps)
{
    Cubemap* cube = Make<Cubemap>(kClassCubemap);
    ASSERT_TRUE(cube->ResetFormatAndSize(8, 8, kTexFormatDXT1, kTexture2DMipMaps, 6, 0));
    LogCapture log;
    cube->RegenerateMipLevels();
    EXPECT_TRUE(Logged(log, "Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(CubemapTest, SeamFixAgreesOnCornersAndEdges)
{
    for (int size : { 2, 5, 8 })
    {
        SCOPED_TRACE(size);
        FloatFaces faces(size);
        FloatFaces original(size);
        SmoothCubemapFaceEdges(faces.pointers, size, 3);
        // Every face side against its neighbour.
        const int neighbours[6][4][2] = {
            { { 4, 1 }, { 5, 0 }, { 2, 1 }, { 3, 1 } }, { { 5, 1 }, { 4, 0 }, { 2, 0 }, { 3, 0 } },
            { { 1, 2 }, { 0, 2 }, { 5, 2 }, { 4, 2 } }, { { 1, 3 }, { 0, 3 }, { 4, 3 }, { 5, 3 } },
            { { 1, 1 }, { 0, 0 }, { 2, 3 }, { 3, 2 } }, { { 0, 1 }, { 1, 0 }, { 2, 2 }, { 3, 3 } },
        };
        for (int f = 0; f < 6; ++f)
            for (int side = 0; side < 4; ++side)
            {
                const int g = neighbours[f][side][0], other = neighbours[f][side][1];
                const bool reversed = side == other || side + other == 3;
                for (int k = 0; k < size; ++k)
                {
                    auto [x, y] = SideXY(size, side, k);
                    auto [ox, oy] = SideXY(size, other, reversed ? size - 1 - k : k);
                    for (int c = 0; c < 4; ++c)
                        EXPECT_FLOAT_EQ(faces.At(f, x, y, c), faces.At(g, ox, oy, c))
                            << "face " << f << " side " << side << " k " << k;
                }
            }
        // Corner (0, 0) of face 0 is cube corner 7, shared with face 2 at
        // (s-1, s-1) and face 4 at (s-1, 0).
        const float mean = (original.At(0, 0, 0, 1) + original.At(2, size - 1, size - 1, 1) +
                            original.At(4, size - 1, 0, 1)) *
                           0.33333334f;
        EXPECT_FLOAT_EQ(faces.At(0, 0, 0, 1), mean);
        // The face centre beyond the blend width is untouched.
        if (size == 8)
        {
            EXPECT_EQ(faces.At(3, 4, 4, 2), original.At(3, 4, 4, 2));
        }
    }
}

TEST_F(CubemapTest, WidthOneChangesOnlyTheSeams)
{
    FloatFaces faces(6), original(6);
    SmoothCubemapFaceEdges(faces.pointers, 6, 1);
    for (int f = 0; f < 6; ++f)
        for (int y = 1; y < 5; ++y)
            for (int x = 1; x < 5; ++x)
                EXPECT_EQ(faces.At(f, x, y, 0), original.At(f, x, y, 0));
}

TEST_F(CubemapTest, SmoothEdgesOnTheTexture)
{
    Cubemap* flat = Make<Cubemap>(kClassCubemap);
    ASSERT_TRUE(flat->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 6, 0));
    std::vector<uint8_t> before(flat->GetRawImageData(), flat->GetRawImageData() + flat->GetRawImageDataSize());
    flat->SmoothEdges(2);
    EXPECT_EQ(0, memcmp(before.data(), flat->GetRawImageData(), before.size())); // no mip maps: unchanged

    Cubemap* cube = Make<Cubemap>(kClassCubemap);
    ASSERT_TRUE(cube->ResetFormatAndSize(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 6, 0));
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                cube->SetPixel(face, x, y, ColorRGBAf(face / 5.0f, x / 3.0f, y / 3.0f, 1.0f));
    cube->RegenerateMipLevels();
    cube->SmoothEdges(2);
    // The 1 x 1 level holds one colour on every face.
    PixelBufferView first;
    ASSERT_TRUE(cube->GetPixelView(first, 0, 2));
    for (int face = 1; face < 6; ++face)
    {
        PixelBufferView view;
        ASSERT_TRUE(cube->GetPixelView(view, face, 2));
        EXPECT_EQ(0, memcmp(view.data, first.data, 4)) << face;
    }
    // Face 0's corner (0, 0) and face 2's (3, 3) share a cube corner.
    PixelBufferView face0, face2;
    ASSERT_TRUE(cube->GetPixelView(face0, 0, 0));
    ASSERT_TRUE(cube->GetPixelView(face2, 2, 0));
    EXPECT_EQ(0, memcmp(face0.data, face2.data + 3 * face2.rowBytes + 12, 4));
}
} // namespace cubemap_tests
