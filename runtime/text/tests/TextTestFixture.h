// Text tests: the real font, texture, mesh, renderer and text classes over a
// device that keeps every glyph-texture region it is sent, with the fonts of
// Debian's fonts-dejavu-core.
#pragma once

#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/tests/Texture2DTestSupport.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/text/Font.h"
#include "runtime/text/FreeTypeAdapter.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "runtime/text/TextMeshCache.h"
#include "runtime/text/TextRegistrations.h"
#include "runtime/text/TrailRenderer.h"
#include "runtime/text/FontFaces.h"
#include "runtime/text/SystemFonts.h"
#include "platform/ios/DeviceContainer.h"
#include "testing/FileTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Inline, so that the test files including this header share one definition. The path is where
// Debian's package installs the font.
inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Reads in binary mode so that no byte is translated. A missing file yields an empty vector and no
// error, so a test on a machine without the fonts fails only later, where the data is used.
inline std::vector<char> ReadFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts messages that contain the text, not occurrences: a message with it twice adds 1.
inline int CountMessages(LogCapture& log, const char* text)
{
    int n = 0;
    for (const std::string& m : log.Messages())
        n += m.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Keeps each texture's texels as the region uploads leave them.
class GlyphRecordingDevice : public RecordingGfxDevice
{
public:
    // Starts the texture afresh with zeroed texels, one byte each, and ignores the data passed in.
    // What a test reads is then the work of later region uploads alone, and a repeated transfer
    // wipes them.
    void TransferTexture2D(int textureID, int, const uint8_t*, int, int width, int height, int, int, uint32_t, int, int,
                           int) override
    {
        Image& image = images[textureID];
        image.width = width;
        image.height = height;
        image.texels.assign((size_t)width * height, 0);
    }
    void TransferTexture2DRegion(int textureID, const uint8_t* data, int, int, int x, int y, int width, int height, int,
                                 int) override
    {
        // Counts calls, even those whose texels are all clipped below. A region for an unknown
        // texture creates a 0 by 0 image, and nothing is stored.
        ++regionUploads;
        Image& image = images[textureID];
        // Source rows are taken as tightly packed, width bytes each. Texels past the right or
        // bottom edge are dropped: in an image 4 wide, a region at x = 3 of width 2 stores its
        // first column and skips the second, which would otherwise wrap into the next row.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (x + c < image.width && y + r < image.height)
                    image.texels[(size_t)(y + r) * image.width + x + c] = data[(size_t)r * width + c];
    }
    struct Image
    {
        int width = 0, height = 0;
        // Row by row, texel (x, y) at y * width + x.
        std::vector<uint8_t> texels;
    };
    // Keyed by device texture ID. A map keeps references to its entries valid when others are
    // added, which TextureImage relies on.
    std::map<int, Image> images;
    int regionUploads = 0;
};

// Base for the text tests. SetUp replaces process-wide state, namely the font root and map, the
// device, a capability limit and the text slots, and TearDown restores or clears it so that tests
// don't affect one another. A derived fixture calls these methods and adds its own steps around
// them.
class TextSceneTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          // These IDs leave the list because the classes
                                          // registered below take part as real ones.
                                          return c.classID == 25 || c.classID == 23 || c.classID == 33 || c.classID == 102;
                                      }),
                       standIns.end());
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_Renderer();
        RegisterClass_MeshRenderer();
        RegisterClass_MeshFilter();
        RegisterClass_Font();
        RegisterClass_TextMesh();
        RegisterClass_LineRenderer();
        RegisterClass_TrailRenderer();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        Renderer::InitializeClass();
        MeshRenderer::InitializeClass();
        MeshFilter::InitializeClass();
        TextMesh::InitializeClass();
        LineRenderer::InitializeClass();
        TrailRenderer::InitializeClass();
        BuildMessageHandlerTable();
        CreateRendererScene();
        // An empty system font tree unless a test fills it.
        DeviceContainer::SetRoot(m_Root.Path());
        // The root has just moved, so a font map made from an earlier root would name another
        // test's files.
        ForgetOsFontMap();
        FontSystem::Initialize();
        m_Device = QORTA_NEW(GlyphRecordingDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        // The limit is saved and fixed at 8192, so that results don't depend on what the process
        // had set before.
        m_SavedMaxTexture = GetGfxCaps().maxTextureSize;
        GetGfxCaps().maxTextureSize = 8192;
        Registered<TextSlots>() = {};
        // The slot is filled after the reset on the line above, which would empty it. The lambda
        // captures nothing, so the frame number sits in a static.
        Registered<TextSlots>().FrameCount = [] { return Frame(); };
        Frame() = 1;
    }
    void TearDown() override
    {
        // The cached meshes go first, while the scene and the device still exist.
        ClearCachedTextMeshes();
        Registered<TextSlots>() = {};
        ForgetOsFontMap();
        FontCatalogue().clear();
        DeviceContainer::SetRoot("");
        SceneTest::TearDown();
        Renderer::ClearUpdateList();
        DestroyRendererScene();
        GetGfxCaps().maxTextureSize = m_SavedMaxTexture;
        // Last, because objects destroyed by the steps above may still release their textures and
        // meshes through the device.
        SetCurrentGfxDevice(nullptr);
    }
    // The frame number the text code sees. It returns a reference, so a test moves to another
    // frame by assigning to it; SetUp puts it back to 1.
    static int& Frame()
    {
        static int frame = 1;
        return frame;
    }

    static Font* NewFont()
    {
        Font* font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
        font->ResetToDefaults();
        return font;
    }
    static Texture2D* NewTexture()
    {
        return static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    }
    // A dynamic font over the file's bytes, awake with its texture reset.
    static Font* NewDynamicFont(const char* path, int size, int renderingMode = 0)
    {
        Font* font = NewFont();
        font->SetConvertCase(kDynamicFontConvertCase);
        // Size, rendering mode, font data and texture are all in place before AwakeAfterLoad, so
        // the font wakes with its full setup.
        font->SetFontSize(size);
        font->SetFontRenderingMode(renderingMode);
        const std::vector<char> bytes = ReadFileBytes(path);
        font->SetFontData(Font::FontData(bytes.begin(), bytes.end()));
        font->SetTexture(PPtr<Texture>(NewTexture()));
        font->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return font;
    }
    // The font must have a texture, as the resolved pointer is dereferenced. An ID that was never
    // uploaded gives an empty 0 by 0 image, because the lookup inserts one.
    const GlyphRecordingDevice::Image& TextureImage(Font& font)
    {
        return m_Device->images[font.GetTexture().Resolve()->GetTextureID()];
    }
    // Widens each byte to one unit, with no decoding, so it is for ASCII: "Hi" gives 0x48, 0x69,
    // while a two-byte UTF-8 character would give two units.
    static std::vector<uint16_t> UTF16(const char* text) { return std::vector<uint16_t>(text, text + strlen(text)); }

    // Copies a font file into the system font folder, under the name given.
    void InstallSystemFont(const char* folder, const char* name, const char* source)
    {
        const std::string directory = m_Root.Path() + "/System/Library/Fonts/" + folder;
        // Existing folders are accepted, so several fonts can share one, and a second install
        // under the same name replaces the file. A missing source file makes the copy throw.
        std::filesystem::create_directories(directory);
        std::filesystem::copy_file(source, directory + "/" + name, std::filesystem::copy_options::overwrite_existing);
    }

    // Root of the temporary font tree. As a member it outlives TearDown, which points the
    // container away from it first.
    TemporaryFolder m_Root;
    GlyphRecordingDevice* m_Device = nullptr;
    int m_SavedMaxTexture = 0;
};
