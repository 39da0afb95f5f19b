// Opening a serialized file and loading every object in it into live objects,
// both ways the engine loads: as a scene (read as the loading thread reads,
// then integrated and awakened in class order) and object by object on first
// use. Everything loaded is destroyed again through the destroy rules.
#include "fuzz/FuzzProcess.h"
#include "fuzz/FuzzScene.h"

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/SparseTexture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/Texture3D.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tools/writers/SerializedFileWriter.h"
#include "testing/ShaderTextCorpus.h"

#include <vector>

namespace
{
const char kFileName[] = "level0";

void LoadAsScene(const std::string& path)
{
    // Each way of loading has a persistent manager of its own, so the second load of the same file
    // does not find objects or IDs left by the first.
    PathNamePersistentManager::Create();
    DynamicArray<int> instanceIDs(kMemTempAlloc);
    PersistentManager& manager = PersistentManagerInstance();
    manager.LoadObjectsForIntegration(path, nullptr, instanceIDs, -1, true, nullptr);
    // Loading only reads the objects; this step makes them live, so it has to come before the
    // destruction that is also under test.
    manager.IntegrateAllThreadedObjects();
    DestroyAllObjects();
    PersistentManager::DestroyGlobal();
}

void LoadOnFirstUse(const std::string& path)
{
    PathNamePersistentManager::Create();
    PersistentManager& manager = PersistentManagerInstance();
    std::vector<int32_t> localIDs;
    manager.EnterLock();
    // A file that cannot be opened gives no stream. The ID list then stays empty and the rest of
    // the function only cleans up.
    if (AssetFileStream* stream = manager.StreamForPath(path))
        stream->CollectCreatableObjects(localIDs);
    manager.LeaveLock();
    // The IDs were copied out under the lock, so it is already released when resolving starts to
    // load objects. The resolved pointer is not needed: asking for it is what triggers the load.
    for (int32_t localID : localIDs)
        PPtrResolve(manager.InstanceIdFor(path, localID));
    DestroyAllObjects();
    PersistentManager::DestroyGlobal();
}
// A shader, a material that uses it with saved values and keywords, and the
// script mapper that names the shader.
std::string ShaderAssetsSeed()
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
    shader->SetScriptRaw(FindShaderText("Properties").text);
    Qorta::Material* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    material->SetObjectName("Seed material");
    material->SetShader(shader);
    material->SetShaderKeywords({"SPOT", "LIGHTMAP_ON"});
    Qorta::QortaPropertySheet& saved = material->GetSavedProperties();
    // Values are set straight in the saved sheet, one of each sort (float, colour, texture), so
    // the stored material has an entry in each of the three maps.
    saved.m_Floats[FastPropertyName("_Shine")] = 0.25f;
    saved.m_Colors[FastPropertyName("_Color")] = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    saved.m_TexEnvs[FastPropertyName("_MainTex")] = Qorta::QortaTexEnv();
    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
    mapper->AddShader(shader, "Props");
    SerializedFileWriter writer;
    // The mapper comes first although it names the shader, so its reference points forward to ID
    // 2, while the material's points back to it. Loading meets both directions.
    writer.AddObject(1, *mapper);
    writer.AddObject(2, *shader);
    writer.AddObject(3, *material);
    const std::string bytes = writer.Build();
    // The material and the mapper both refer to the shader, so it is destroyed last, and nothing
    // is destroyed before the bytes are built.
    DestroyObjectNoChecks(material);
    DestroyObjectNoChecks(mapper);
    DestroyObjectNoChecks(shader);
    return bytes;
}

// Render textures of several descriptions: loading clamps what the file holds.
std::string RenderTexturesSeed()
{
    SerializedFileWriter writer;
    std::vector<RenderTexture*> textures;
    struct Description
    {
        int width, height, samples, format, depth;
    };
    // The columns follow the struct: width, height, samples, format, depth. The rows differ in
    // sample count (1, 4, 8), format and depth format, and one has sides that are not powers of
    // two.
    const Description descriptions[] = {{256, 256, 1, 0, 2}, {100, 60, 4, 2, 1}, {64, 64, 8, 1, 0}};
    int64_t localID = 1;
    for (const Description& d : descriptions)
    {
        RenderTexture* rt = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        rt->SetObjectName("Seed target");
        rt->SetWidth(d.width);
        rt->SetHeight(d.height);
        rt->SetAntiAliasing(d.samples);
        rt->SetFormat(d.format);
        rt->SetDepthFormat(d.depth);
        writer.AddObject(localID++, *rt);
        // Kept until after Build, because the writer is given the objects by reference.
        textures.push_back(rt);
    }
    const std::string bytes = writer.Build();
    for (RenderTexture* rt : textures)
        DestroyObjectNoChecks(rt);
    return bytes;
}

// A mip-mapped texture, a non-readable one and a cube map whose source
// textures name the first.
std::string TextureAssetsSeed()
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    texture->SetObjectName("Seed texture");
    // A full mip chain for 8 by 4 is 8x4, 4x2, 2x1 and 1x1: 43 pixels, or 172 bytes at four bytes
    // each.
    texture->ResetFormatAndSize(8, 4, kTexFormatRGBA32, kTexture2DMipMaps, 1, 0);
    Texture2D* compressed = NewTexture2D(kMemTexture, kCreateObjectDefault);
    // DXT5 stores each 4 by 4 block in 16 bytes, so one 8 by 8 image takes 64 bytes.
    compressed->ResetFormatAndSize(8, 8, kTexFormatDXT5, 0, 2, 0);
    compressed->SetIsReadable(false);
    Cubemap* cube = static_cast<Cubemap*>(Object::CreateByClassID(kClassCubemap, 0, kMemTexture, kCreateObjectDefault));
    cube->ResetFormatAndSize(4, 4, kTexFormatRGB24, kTexture2DMipMaps, 6, 0);
    // Only the first of the source textures is set, so the stored cube map has one reference to ID
    // 1 beside the entries left as created.
    cube->GetSourceTextures()[0] = texture;
    SerializedFileWriter writer;
    writer.AddObject(1, *texture);
    writer.AddObject(2, *compressed);
    writer.AddObject(3, *cube);
    const std::string bytes = writer.Build();
    DestroyObjectNoChecks(cube);
    DestroyObjectNoChecks(compressed);
    DestroyObjectNoChecks(texture);
    return bytes;
}

// A picture with a sprite on it, a volume texture with mip levels, a sparse
// texture and lightmap settings that use the picture.
std::string PictureAssetsSeed()
{
    Texture2D* picture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    picture->ResetFormatAndSize(32, 32, kTexFormatRGBA32, 0, 1, 0);
    // 32 * 32 pixels of four bytes are 4096 bytes, exactly the image without mip levels. Raising
    // the size above without this bound would leave part of the picture unset; lowering it would
    // write past the end.
    for (int i = 0; i < 32 * 32 * 4; ++i)
        picture->GetRawImageData()[i] = (uint8_t)(i * 7);
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassSprite, 0, kMemBaseObject, kCreateObjectDefault));
    // The rectangle must lie inside the picture: starting at 4, 4 with size 24 by 20 it ends at 28
    // and 24, within 32 by 32.
    sprite->Create(picture, Rectf(4, 4, 24, 20), Vector2f(0.25f, 0.5f), 32.0f, 2, Sprite::kSpriteMeshFullRect,
                   Vector4f(1, 2, 3, 4));
    Texture3D* volume =
        static_cast<Texture3D*>(Object::CreateByClassID(kClassTexture3D, 0, kMemTexture, kCreateObjectDefault));
    // With mip levels, 4x2x2 is followed by 2x1x1 and 1x1x1, so the depth shrinks along with the
    // other sides.
    volume->Create(4, 2, 2, kTexFormatARGB32, true);
    SparseTexture* sparse =
        static_cast<SparseTexture*>(Object::CreateByClassID(kClassSparseTexture, 0, kMemTexture, kCreateObjectDefault));
    LightmapSettings* lightmaps = static_cast<LightmapSettings*>(
        Object::CreateByClassID(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
    LightmapData lightmap;
    lightmap.m_Lightmap = PPtr<Texture2D>(picture);
    lightmap.m_IndirectLightmap = PPtr<Texture2D>(picture);
    // The second entry names no texture, so the stored list has both a filled and an empty
    // lightmap. The settings are written as ID 1, ahead of the picture they refer to.
    lightmaps->SetLightmaps({lightmap, LightmapData()});
    SerializedFileWriter writer;
    writer.AddObject(1, *lightmaps);
    writer.AddObject(2, *picture);
    writer.AddObject(3, *sprite);
    writer.AddObject(4, *volume);
    writer.AddObject(5, *sparse);
    const std::string bytes = writer.Build();
    // The lightmap settings and the sprite use the picture and go before it. The casts give the
    // list a single element type, without which the loop would not compile.
    for (Object* object : {(Object*)lightmaps, (Object*)sprite, (Object*)picture, (Object*)volume, (Object*)sparse})
        DestroyObjectNoChecks(object);
    return bytes;
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzSeeds::Add("shader-assets", ShaderAssetsSeed());
    FuzzSeeds::Add("render-textures", RenderTexturesSeed());
    FuzzSeeds::Add("texture-assets", TextureAssetsSeed());
    FuzzSeeds::Add("picture-assets", PictureAssetsSeed());
    // Two versions in two byte orders make four combinations with two files each, so this loop
    // adds eight seeds, named like "scene-v8-le" and "managers-v9-be".
    for (int version : {8, 9})
    {
        for (bool bigEndian : {false, true})
        {
            std::string suffix = "-v" + std::to_string(version) + (bigEndian ? "-be" : "-le");
            FuzzScene scene;
            SerializedFileWriter writer;
            writer.SetFormatVersion(version);
            writer.SetBigEndian(bigEndian);
            scene.AddTo(writer);
            FuzzSeeds::Add("scene" + suffix, writer.Build());

            SerializedFileWriter managers;
            managers.SetFormatVersion(version);
            managers.SetBigEndian(bigEndian);
            // Long local IDs are turned on for version 9 only, so the manager seeds cover both ID
            // widths.
            managers.SetLongLocalIDs(version == 9);
            scene.AddManagersTo(managers);
            FuzzSeeds::Add("managers" + suffix, managers.Build());
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both loads go through a path, so the input has to be a real file first. Whether it is a
    // valid serialized file is not checked here: rejecting a broken one is the loader's work, and
    // any outcome short of a crash counts as a pass.
    std::string path = WriteScratchFile(kFileName, data, size);
    LoadAsScene(path);
    LoadOnFirstUse(path);
    return 0;
}
