// Internal calls through which the managed procedural-material tests make
// what scripts cannot: a checker material over a package of our own (colour
// inputs "colorA" and "colorB" into a 2 x 2 checker of 2^n texels a side, a
// float input "tiles" and an enum input "mode" with two options).
#include "managed/host/TestInternalCalls.h"

#include "platform/procedural/ProceduralPackage.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingTypes.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"

#include <mono/metadata/loader.h>

#include <cstdint>
#include <vector>

namespace
{
// Ties three places together: the package's output, the texture that shows it, and the set of
// textures each input alters. They must all use the same value.
const uint32_t kTestCheckerOutputUID = 100;

// Identifiers 11 to 15 and the initial values here are repeated by the material's inputs in
// NewCheckerMaterial; change them in both places.
std::vector<uint8_t> TestCheckerPackage(int sizeLog2)
{
    ProceduralPackage::Package package;
    package.AddInput("$outputsize", 11, 8, (float)sizeLog2, (float)sizeLog2);
    const uint32_t a = package.AddInput("colorA", 12, 3, 1, 0, 0, 1);
    const uint32_t b = package.AddInput("colorB", 13, 3, 0, 0, 1, 1);
    package.AddInput("tiles", 14, 0, 2);
    package.AddInput("mode", 15, 4, 0);
    // Only the two colours are bound to the node. Parameter 2 is set to a fixed 2 by 2, so "tiles"
    // and "mode" are inputs that do not drive the checker.
    const uint32_t node = package.AddNode(ProceduralPackage::kNodeChecker);
    package.BindParam(node, 0, a);
    package.BindParam(node, 1, b);
    package.SetParam(node, 2, 2, 2);
    package.AddOutput(kTestCheckerOutputUID, node);
    return package.Write();
}

// Takes the kind before the identifier, the reverse of AddInput's order: "colorA" is 12, 3 there
// and 3, 12 here. Both are integers, so a swap would compile.
SubstanceInput TestInput(const char* name, int kind, uint32_t uid, uint32_t index, float x = 0, float y = 0,
                         float z = 0, float w = 0)
{
    SubstanceInput input;
    input.name = name;
    input.label = name;
    input.group = "Test";
    input.internalType = kind;
    // Kind 8 gets type 2 and the others 1; the enum input replaces this with its own type after
    // the call.
    input.type = kind == 8 ? 2 : 1;
    input.internalIdentifier = uid;
    input.internalIndex = index;
    input.value.scalar[0] = x, input.value.scalar[1] = y, input.value.scalar[2] = z, input.value.scalar[3] = w;
    input.alteredTexturesUID.insert(kTestCheckerOutputUID);
    return input;
}

// The cast is unchecked, so the id must be T's own class. Defaults are applied here, before the
// caller fills in fields, because a later reset could undo them.
template<class T>
T* NewProceduralObject(ClassID id)
{
    T* object = static_cast<T*>(Object::CreateByClassID(id, 0, kMemShader, kCreateObjectDefault));
    object->ResetToDefaults();
    return object;
}

MonoObject* NewCheckerMaterial(int sizeLog2)
{
    const std::vector<uint8_t> bytes = TestCheckerPackage(sizeLog2);
    SubstanceArchive* archive = NewProceduralObject<SubstanceArchive>(SubstanceArchive::kClassID);
    archive->SetPackageData(bytes.data(), bytes.size());
    ProceduralTexture* texture = NewProceduralObject<ProceduralTexture>(ProceduralTexture::kClassID);
    texture->SetObjectName("checker_diffuse");
    texture->m_Format = 1;
    texture->m_Mipmaps = 1;
    texture->m_AlphaSourceIsGrayscale = false;
    texture->SetPackageUID(kTestCheckerOutputUID);
    texture->UpdateDeviceFormat();
    ProceduralMaterial* material = NewProceduralObject<ProceduralMaterial>(ProceduralMaterial::kClassID);
    material->SetObjectName("Checker");
    material->m_PrototypeName = "checker";
    material->m_SubstancePackage = PPtr<SubstanceArchive>(archive);
    material->m_Textures.push_back(PPtr<ProceduralTexture>(texture));
    // The fourth argument counts 0 to 4 in the order the package declares its inputs. A sizeLog2
    // of 3 asks for 8 texels a side.
    material->m_Inputs.push_back(TestInput("$outputsize", 8, 11, 0, (float)sizeLog2, (float)sizeLog2));
    material->m_Inputs.push_back(TestInput("colorA", 3, 12, 1, 1, 0, 0, 1));
    material->m_Inputs.push_back(TestInput("colorB", 3, 13, 2, 0, 0, 1, 1));
    SubstanceInput tiles = TestInput("tiles", 0, 14, 3, 2);
    tiles.flags |= SubstanceInput::kClamp;
    // The starting value 2 lies inside the range 1 to 8 and on a step of 0.5.
    tiles.minimum = 1, tiles.maximum = 8, tiles.step = 0.5f;
    tiles.componentLabels = {"Count"};
    material->m_Inputs.push_back(tiles);
    SubstanceInput mode = TestInput("mode", 4, 15, 4, 0);
    mode.type = 4;
    SubstanceEnumItem plain, mirrored;
    plain.value = 0, plain.text = "Plain";
    // The value 7 differs from the option's position, 1, so code that mixes up the two gives a
    // visibly wrong result. The input starts at 0, which is "Plain".
    mirrored.value = 7, mirrored.text = "Mirrored";
    mode.enumValues = {plain, mirrored};
    material->m_Inputs.push_back(mode);
    material->m_LoadingBehavior = 1;
    // Comes once the package, texture and inputs are all in place, so that the references to
    // resolve are already set.
    material->ResolveReferences(false);
    return GetOrCreateManagedWrapper(material);
}
} // namespace

void RegisterProceduralTestCalls()
{
    mono_add_internal_call("QortaEngine.Tests.ProceduralTestCalls::NewCheckerMaterial", (const void*)NewCheckerMaterial);
}
