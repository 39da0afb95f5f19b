// Stored procedural objects: a selector byte, then the stored form of a
// procedural material (resolved, its preset written, its inputs set), a
// procedural texture (its pixels read into a small array) or a substance
// archive (its package linked and generated for a material of two inputs).
#include "fuzz/FuzzProcess.h"

#include "platform/procedural/ProceduralPackage.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include <string>
#include <vector>

namespace
{
// Reads a stored material, texture or archive into a fresh object and drives it through resolving,
// pixel reading or generation. A small package built in code supplies the archive seeds, and
// MaterialOver makes a material whose identifiers match it: inputs 11 and 12 and output 100 appear
// in both, so a change to one side must be made to the other. The selector values 0, 1 and 2 stand
// for material, texture and archive, in the seeds as in the fuzz entry. Each object is reset to
// defaults before anything is read into it.
template<class T>
T* NewProcedural(ClassID id)
{
    T* object = static_cast<T*>(Object::CreateByClassID(id, 0, kMemShader, kCreateObjectDefault));
    object->ResetToDefaults();
    return object;
}

// Builds a package with one checker node whose result is output 100. Parameter 0 of the node is
// bound to the input colorA, while parameters 1 and 2 are constants, so colorA is the input that
// affects the picture.
std::vector<uint8_t> SeedPackage()
{
    ProceduralPackage::Package package;
    const uint32_t size = package.AddInput("$outputsize", 11, 8, 3, 3);
    (void)size;
    const uint32_t a = package.AddInput("colorA", 12, 3, 1, 0, 0, 1);
    const uint32_t node = package.AddNode(ProceduralPackage::kNodeChecker);
    package.BindParam(node, 0, a);
    package.SetParam(node, 1, 0, 0, 1, 1);
    package.SetParam(node, 2, 2, 2);
    package.AddOutput(100, node);
    return package.Write();
}

// The archive may be whole, cut or read from the input; the material and texture around it are the
// same each time.
ProceduralMaterial* MaterialOver(SubstanceArchive* archive)
{
    ProceduralTexture* texture = NewProcedural<ProceduralTexture>(ProceduralTexture::kClassID);
    texture->m_Format = 1;
    texture->m_Mipmaps = 1;
    // Equals the output id in SeedPackage; this is how the texture is matched to what the package
    // generates.
    texture->SetPackageUID(100);
    texture->UpdateDeviceFormat();
    ProceduralMaterial* material = NewProcedural<ProceduralMaterial>(ProceduralMaterial::kClassID);
    material->m_PrototypeName = "fuzz";
    material->m_SubstancePackage = PPtr<SubstanceArchive>(archive);
    material->m_Textures.push_back(PPtr<ProceduralTexture>(texture));
    SubstanceInput size, color;
    size.name = "$outputsize", size.internalType = 8, size.internalIdentifier = 11;
    size.value.scalar[0] = size.value.scalar[1] = 3;
    // The index 1 is this input's position in m_Inputs below, after the size input at 0.
    color.name = "colorA", color.internalType = 3, color.internalIdentifier = 12, color.internalIndex = 1;
    // Records that changing this input affects output 100. The size input leaves its own set
    // empty.
    color.alteredTexturesUID.insert(100);
    material->m_Inputs = {size, color};
    material->SetReadable(true);
    // Comes last, once the package, the texture and the inputs it connects are all in place.
    material->ResolveReferences(false);
    return material;
}
} // namespace

void WriteFuzzSeeds()
{
    SubstanceArchive* archive = NewProcedural<SubstanceArchive>(SubstanceArchive::kClassID);
    const std::vector<uint8_t> package = SeedPackage();
    archive->SetPackageData(package.data(), package.size());
    FuzzSeeds::Add("archive", StoredObjectSeed(*archive, 2, 0));
    // Keeps the first half only: the archive's stored form is still complete, but the package
    // inside it breaks off.
    std::vector<uint8_t> cut(package.begin(), package.begin() + package.size() / 2);
    archive->SetPackageData(cut.data(), cut.size());
    FuzzSeeds::Add("archive-cut-package", StoredObjectSeed(*archive, 2, 0));
    // Puts the whole package back before a material is built over this archive.
    archive->SetPackageData(package.data(), package.size());
    ProceduralMaterial* material = MaterialOver(archive);
    SubstanceEnumItem item;
    item.value = 2, item.text = "two";
    // Index 1 is the colour input. The item and the label give the stored form non-empty lists to
    // read.
    material->m_Inputs[1].enumValues.push_back(item);
    material->m_Inputs[1].componentLabels.push_back("r");
    FuzzSeeds::Add("material", StoredObjectSeed(*material, 0, 0));
    ProceduralTexture* texture = material->GetGeneratedTextures()[0];
    // Sixteen bytes are exactly 2 * 2 pixels at four bytes each, as the parameters below declare.
    texture->m_BakedData.assign(16, 0x7F);
    texture->m_BakedParameters = ProceduralTextureParameters{2, 2, 1, 4};
    FuzzSeeds::Add("texture-baked", StoredObjectSeed(*texture, 1, 0));
    // The same 16 bytes now claim to be 64 by 64 pixels, which at four bytes each would take
    // 16384.
    texture->m_BakedParameters = ProceduralTextureParameters{64, 64, 1, 4};
    FuzzSeeds::Add("texture-baked-short", StoredObjectSeed(*texture, 1, 0));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const int selector = input.Take<uint8_t>() % 3;
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());
    if (selector == 0)
    {
        ProceduralMaterial* material = NewProcedural<ProceduralMaterial>(ProceduralMaterial::kClassID);
        ReadObjectFromMemory(*material, bytes, 0);
        material->ResolveReferences(false);
        material->ResolveAlphaSources();
        const EngineString preset = material->GetPreset();
        // Sets the preset the material has just written, so the text goes through both the writer
        // and the parser.
        material->SetPreset(preset);
        // Walks a copy, so changes that the calls make to m_Inputs cannot invalidate the loop.
        for (const SubstanceInput& input : std::vector<SubstanceInput>(material->m_Inputs))
        {
            // The same fractional value goes to each input whatever its type, integer and enum
            // inputs included.
            material->SetProceduralFloat(input.name, 10.6f);
            material->GetProceduralEnum(input.name);
        }
        material->RebuildTexturesImmediately();
    }
    else if (selector == 1)
    {
        ProceduralTexture* texture = NewProcedural<ProceduralTexture>(ProceduralTexture::kClassID);
        ReadObjectFromMemory(*texture, bytes, 0);
        texture->UpdateDeviceFormat();
        texture->AwakeAfterLoad(0);
        ProceduralMaterial* owner = NewProcedural<ProceduralMaterial>(ProceduralMaterial::kClassID);
        owner->SetReadable(true);
        // Gives the texture a readable owner for the pixel read only; the link is removed again
        // before the objects are destroyed.
        texture->m_Owner = owner;
        ColorRGBA32 pixels[9];
        // The count must match the array. Nine is more than the four pixels of the 2 by 2 seed and
        // far fewer than the 64 by 64 one declares.
        texture->GetPixels32(pixels, 9);
        texture->m_Owner = nullptr;
    }
    else
    {
        SubstanceArchive* archive = NewProcedural<SubstanceArchive>(SubstanceArchive::kClassID);
        ReadObjectFromMemory(*archive, bytes, 0);
        // The archive is read first, so the material resolves its references against the package
        // from the input.
        ProceduralMaterial* material = MaterialOver(archive);
        material->RebuildTexturesImmediately();
        material->ReleaseLinkedData();
    }
    DestroyAllObjects();
    return 0;
}
