// Cubemap: a Texture2D whose six images are the faces of one cube texture.
// Faces stay square and power-of-two, mip chains are rebuilt face by face,
// and SmoothEdges makes the texels along the cube's seams agree.
#pragma once

#include "runtime/gfx/Texture2D.h"

#include <vector>

enum : ClassID
{
    kClassCubemap = 89,
};

class Cubemap : public Texture2D
{
public:
    Cubemap(MemoryLabel label, int creationMode);
    ~Cubemap() override;

    int DynamicClassID() const override { return kClassCubemap; }
    int ReadDimension() const override { return 4; }

    void SendToDevice(bool force) override;
    // Square power-of-two faces only; always six images.
    bool ResetFormatAndSize(int width, int height, TextureFormat format, int flags, int imageCount,
                            intptr_t nativeTexture) override;
    void RegenerateMipLevels() override;

    // Blends each level's faces towards their shared edge values over
    // `width` texels (corners take the mean of their three faces).
    void SmoothEdges(int width);

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    static const char* GetClassStringStatic() { return "Cubemap"; }
    static void RegisterClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(Cubemap)

private:
    // Stored faces can be anything; the per-face walks need s x s faces.
    bool FacesAreSquare() const;

    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_Cubemap();

// The seam fix on six square float faces of size x size texels, four
// channels each (texel (x, y) at [(y * size + x) * 4]).
void SmoothCubemapFaceEdges(float* faces[6], int size, int width);

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.AlignTo4();
}
