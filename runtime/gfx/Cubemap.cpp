// Cubemap: registration, face set-up, per-face mip chains, the cube upload
// and the seam smoothing.
#include "runtime/gfx/Cubemap.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/PowerOfTwo.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ImageOperations.h"
#include "runtime/gfx/ImagePixelAccess.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>

namespace
{
const int kCubeFaceCount = 6;


// Cube corners of each face's texels (0, 0), (s-1, 0), (0, s-1), (s-1, s-1).
const int kFaceCorners[6][4] = {
    { 7, 6, 5, 4 }, { 2, 3, 0, 1 }, { 2, 6, 3, 7 }, { 1, 5, 0, 4 }, { 3, 7, 1, 5 }, { 6, 2, 4, 0 },
};

// Sides: 0 column x = 0, 1 column x = s-1, 2 row y = 0, 3 row y = s-1; the
// neighbour (face, side) of every side.
const int kSideNeighbours[6][4][2] = {
    { { 4, 1 }, { 5, 0 }, { 2, 1 }, { 3, 1 } }, { { 5, 1 }, { 4, 0 }, { 2, 0 }, { 3, 0 } },
    { { 1, 2 }, { 0, 2 }, { 5, 2 }, { 4, 2 } }, { { 1, 3 }, { 0, 3 }, { 4, 3 }, { 5, 3 } },
    { { 1, 1 }, { 0, 0 }, { 2, 3 }, { 3, 2 } }, { { 0, 1 }, { 1, 0 }, { 2, 2 }, { 3, 3 } },
};

// The twelve cube edges, each named once by one of its two sides.
const int kCubeEdges[12][2] = {
    { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 4, 2 }, { 4, 3 }, { 5, 2 }, { 5, 3 },
};

// The texel at position k along a side, d texels inward.
float* SideTexel(float* face, int size, int side, int k, int d)
{
    int x = 0, y = 0;
    switch (side)
    {
    case 0: x = d, y = k; break;
    case 1: x = size - 1 - d, y = k; break;
    case 2: x = k, y = d; break;
    default: x = k, y = size - 1 - d; break;
    }
    // Rows are packed, with four floats per texel. For size 4, side 1, k = 2 and d = 0 the texel
    // is (3, 2), at float (2 * 4 + 3) * 4 = 44.
    return face + ((size_t)y * size + x) * 4;
}
} // namespace

// Makes the six faces agree where they meet, in place. Each face is size x size texels of four
// floats, in the face order of the tables above. Corners are averaged first over three faces, then
// the rest of each edge over two, with the change fading out over width texels.
void SmoothCubemapFaceEdges(float* faces[6], int size, int width)
{
    // A one-texel face is all corner and edge at once, so all six faces get the same mean.
    if (size <= 1)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int f = 0; f < kCubeFaceCount; ++f)
                sum += faces[f][c];
            for (int f = 0; f < kCubeFaceCount; ++f)
                faces[f][c] = sum / 6.0f;
        }
        return;
    }

    const int cornerX[4] = { 0, size - 1, 0, size - 1 };
    const int cornerY[4] = { 0, 0, size - 1, size - 1 };
    // Each corner number appears in exactly three rows of the corner table, so three texels are
    // always found and the mean below reads no unset pointer. An edit to the table must keep this.
    for (int corner = 0; corner < 8; ++corner)
    {
        float* texels[3];
        int found = 0;
        for (int f = 0; f < kCubeFaceCount; ++f)
            for (int i = 0; i < 4; ++i)
                if (kFaceCorners[f][i] == corner && found < 3)
                    texels[found++] = faces[f] + ((size_t)cornerY[i] * size + cornerX[i]) * 4;
        for (int c = 0; c < 4; ++c)
        {
            const float mean = (texels[0][c] + texels[1][c] + texels[2][c]) * 0.33333334f;
            for (int i = 0; i < found; ++i)
                texels[i][c] = mean;
        }
    }

    // Limited to half the face so that blends from opposite sides do not overlap. A width of 0 or
    // 1 still averages the border texels but leaves the inner ones alone, because the inward loop
    // starts at 1.
    const int blend = std::min(size / 2, width);
    for (const auto& edge : kCubeEdges)
    {
        const int face = edge[0], side = edge[1];
        const int otherFace = kSideNeighbours[face][side][0], otherSide = kSideNeighbours[face][side][1];
        // Says whether k runs in opposite directions on the two sides: true for equal sides and
        // for the pairs 0/3 and 1/2. Side 2 of face 0 runs from corner 7 to 6, while its
        // neighbour, side 1 of face 2, runs from 6 to 7, so k = 1 meets size - 2.
        const bool reversed = side == otherSide || side + otherSide == 3;
        // Leaves out both ends, since the corners already hold a mean of three faces that a mean
        // of two would spoil. At size 2 nothing remains to do.
        for (int k = 1; k <= size - 2; ++k)
        {
            const int otherK = reversed ? size - 1 - k : k;
            float* a = SideTexel(faces[face], size, side, k, 0);
            float* b = SideTexel(faces[otherFace], size, otherSide, otherK, 0);
            for (int c = 0; c < 4; ++c)
            {
                const float mean = (a[c] + b[c]) / 2.0f;
                a[c] = b[c] = mean;
                // Inward texels move towards the border mean by a smoothstep weight: with blend =
                // 4 the weights at d = 1, 2 and 3 are 0.84375, 0.5 and 0.15625. These texels are
                // never on a border, so edges that were already matched stay equal.
                for (int d = 1; d < blend; ++d)
                {
                    const float t = (float)(blend - d) / (float)blend;
                    const float h = 3.0f * t * t - 2.0f * t * t * t;
                    float* inA = SideTexel(faces[face], size, side, k, d);
                    float* inB = SideTexel(faces[otherFace], size, otherSide, otherK, d);
                    inA[c] = inA[c] - h * (inA[c] - mean);
                    inB[c] = inB[c] - h * (inB[c] - mean);
                }
            }
        }
    }
}

Cubemap::Cubemap(MemoryLabel label, int creationMode) : Texture2D(label, creationMode), m_SourceTextures(6) {}

Cubemap::~Cubemap() = default;

// Accepts only square power-of-two faces; a size of 0 x 0 also passes these checks. The image
// count argument is ignored, and six is passed on instead. On a refusal nothing has been changed
// yet.
bool Cubemap::ResetFormatAndSize(int width, int height, TextureFormat format, int flags, int, intptr_t nativeTexture)
{
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height))
    {
        LogString(kLogModeError, "Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        LogString(kLogModeError, "Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::ResetFormatAndSize(width, width, format, flags, kCubeFaceCount, nativeTexture);
}

// Rebuilds the lower levels of each face from its level 0, in memory only. Without image data or a
// mip chain it does nothing and logs nothing.
void Cubemap::RegenerateMipLevels()
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        LogString(kLogModeError, "Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != kCubeFaceCount)
    {
        LogString(kLogModeError, "Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    if (!FacesAreSquare())
        return;
    // Each face is stored with its whole mip chain before the next one begins, so
    // m_CompleteImageSize is the step between faces.
    for (int face = 0; face < kCubeFaceCount; ++face)
        BuildMipChain(m_ImageData + (size_t)face * m_CompleteImageSize, m_Width, m_Width, 1, m_TextureFormat);
}

void Cubemap::SendToDevice(bool force)
{
    if (m_ImageData == nullptr)
    {
        LogString(kLogModeError, "No Texture memory available to upload");
        return;
    }
    // The device reads six square faces from the block: anything else
    // would read past it, so the upload is skipped after the error.
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kCubeFaceCount)
    {
        LogString(kLogModeError, "GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        return;
    }
    // The device walks its face size's chain through each stored face; a
    // device size above the stored one (a power of two or block rounding)
    // gets only the levels that lie inside the face, none when level 0 does
    // not fit.
    int mipCount = ReadMipCount();
    // The offset of level mipCount equals the bytes taken by all levels before it. An RGBA32 face
    // of 4 x 4 with its full chain has 64 + 16 + 4 = 84 bytes: a device size of 4 keeps three
    // levels, while a device size of 8 needs 256 bytes for level 0 alone and ends at 0.
    while (mipCount > 0 &&
           MipLevelByteOffset(GetGLWidth(), GetGLWidth(), m_TextureFormat, mipCount) > m_CompleteImageSize)
        --mipCount;
    if (mipCount == 0)
    {
        LogStringFormat(kLogModeError, GetInstanceID(),
                        "Cubemap '%s' faces of %d x %d do not fill its %d x %d device faces; not uploaded",
                        GetObjectName(), m_Width, m_Height, GetGLWidth(), GetGLWidth());
        return;
    }
    if (!HasCurrentGfxDevice())
        return;
    // The flag is set for a forced upload and for the first one, when m_Uploaded is still false.
    uint32_t flags = force || !m_Uploaded ? 1u : 0u;
    CurrentGfxDevice().TransferTextureCube(m_TextureID, m_ImageData, kCubeFaceCount * m_CompleteImageSize,
                                           m_CompleteImageSize, GetGLWidth(), m_TextureFormat, mipCount, flags,
                                           DeviceColorSpace());
    TextureIDMap::InsertUnique(m_TextureID, this);
    // Every upload sets clamping again, replacing any other wrap mode chosen before it.
    m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
    PushSamplingSettings();
    m_Uploaded = true;
    // A texture that is not readable gives up its pixels once the device has them. The pointer and
    // the size are cleared together; after that RegenerateMipLevels and SmoothEdges return early,
    // and another SendToDevice logs the missing memory and stops.
    if (!m_IsReadable)
    {
        FreeImageBuffer(m_ImageData);
        m_ImageData = nullptr;
        m_CompleteImageSize = 0;
    }
}

// Logs the error itself, so callers just return when it is false.
bool Cubemap::FacesAreSquare() const
{
    if (m_Width == m_Height)
        return true;
    LogString(kLogModeError, "Cubemap faces must be square", GetInstanceID());
    return false;
}

// Smooths every level of the stored image but does not upload it; the device sees the result only
// after a later SendToDevice. It does nothing for a texture without a mip chain, without image
// data or without six faces.
void Cubemap::SmoothEdges(int width)
{
    if (m_ImageData == nullptr || !m_MipMap || m_ImageCount != kCubeFaceCount || !FacesAreSquare())
        return;
    std::vector<float> storage[kCubeFaceCount];
    float* faces[kCubeFaceCount];
    for (int f = 0; f < kCubeFaceCount; ++f)
    {
        // Sized for level 0 and reused for the smaller levels, which are packed at their own size
        // at the front of the buffer.
        storage[f].resize((size_t)m_Width * m_Width * 4);
        faces[f] = storage[f].data();
    }
    const bool clamp = m_TextureSettings.m_WrapMode == TextureSettings::kWrapClamp;
    int size = m_Width;
    const int levels = std::min(ReadMipCount(), GetMipmapCount());
    // The width stays the same number of texels on each level, so the blend covers a growing share
    // of the face until the half-size limit applies; a 1 x 1 level becomes one common colour.
    for (int level = 0; level < levels; ++level, size = std::max(1, size / 2))
    {
        PixelBufferView views[kCubeFaceCount];
        for (int f = 0; f < kCubeFaceCount; ++f)
        {
            // All six faces are read before any is written, so a failure here leaves this level as
            // it was, though larger levels may already be smoothed.
            if (!GetPixelViewForWrite(views[f], f, level))
            {
                LogString(kLogModeError, "Can't draw into cubemap", GetInstanceID());
                return;
            }
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    // Goes through bytes, so each channel enters the smoothing with 8-bit
                    // precision even if the format stores more.
                    const ColorRGBA32 c = GetImagePixel32(views[f].data, size, size, m_TextureFormat, clamp, x, y);
                    float* texel = faces[f] + ((size_t)y * size + x) * 4;
                    texel[0] = c.r / 255.0f, texel[1] = c.g / 255.0f, texel[2] = c.b / 255.0f, texel[3] = c.a / 255.0f;
                }
        }
        SmoothCubemapFaceEdges(faces, size, width);
        for (int f = 0; f < kCubeFaceCount; ++f)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const float* texel = faces[f] + ((size_t)y * size + x) * 4;
                    SetImagePixel(views[f], x, y, clamp, ColorRGBAf(texel[0], texel[1], texel[2], texel[3]));
                }
    }
}

// Registers the class under Texture2D and passes on that class's own registration function
// together with the factory for new cubemaps.
void Cubemap::RegisterClass()
{
    RegisterClassWithBase(kClassCubemap, kClassTexture2D, Texture2D::RegisterClass, "Cubemap", sizeof(Cubemap),
                          ProduceObject<Cubemap>, false);
}

void RegisterClass_Cubemap()
{
    RegisterClassCallbacks(kClassCubemap, Cubemap::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
