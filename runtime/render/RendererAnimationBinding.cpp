// Material slots and material properties of renderers as animation curves
// see them.
#include "runtime/render/RendererAnimationBinding.h"

#include "runtime/gfx/FastPropertyName.h"
#include "runtime/render/Renderer.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Both prefixes are compared without their terminating zero, which is why the parsers take sizeof
// minus one as the length.
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
constexpr ClassID kClassMaterial = 21;

// One instance of each binding serves all renderers. The registry and each bound CurveTarget hold
// these raw pointers, so the objects must outlive both.
RendererAnimationBinding* gSlotBinding = nullptr;
RendererMaterialAnimationBinding* gPropertyBinding = nullptr;

// Runs again on each read and write. The result can be null, so every caller tests it before use.
Renderer* TargetRenderer(const CurveTarget& target) { return AsRenderer(target.targetObject); }

// Expects the word that Resolve stored in the target. In the word that ParseAttribute builds, the
// same 28 bits still hold a name hash, which is not a valid property index.
FastPropertyName PropertyOf(uint32_t attribute)
{
    const uint32_t id = attribute & kMaterialPropertyIDMask;
    // The all-ones ID is the property that no shader registered.
    return FastPropertyName(id == kMaterialPropertyIDMask ? -1 : (int32_t)id);
}

// Component c of the property in the first material slot whose material has it.
bool ReadFromMaterials(Renderer& renderer, FastPropertyName name, uint32_t kind, uint32_t component, float& out)
{
    for (int slot = 0; slot < renderer.ReadMaterialCount(); ++slot)
    {
        // Empty slots and materials without the property are passed over, so a later slot can
        // still supply the value.
        Qorta::Material* material = renderer.GetMaterialSlot(slot).Resolve();
        if (material == nullptr || !material->HasProperty(name))
            continue;
        // Vectors and colours are both read through GetColor as four floats, with component 0 to 3
        // as the index. Floats ignore the component.
        if (kind == kMaterialPropertyFloat)
            out = material->GetFloat(name);
        else
            out = material->GetColor(name).GetPtr()[component];
        return true;
    }
    // On failure out is left untouched, so callers set their default beforehand.
    return false;
}
} // namespace

// --- material slots

bool RendererAnimationBinding::ParseAttribute(const char* propertyName, bool isObjectReference,
                                              GenericBinding& binding) const
{
    const size_t prefixLength = sizeof(kMaterialSlotPrefix) - 1;
    if (propertyName == nullptr || propertyName[0] == '\0' || std::strchr(propertyName, '[') == nullptr ||
        std::strchr(propertyName, ']') == nullptr || std::strncmp(propertyName, kMaterialSlotPrefix, prefixLength) != 0)
        return false;
    // strtol stops at the closing bracket, so "m_Materials.Array.data[2]" gives slot 2.
    const long slot = std::strtol(propertyName + prefixLength, nullptr, 10);
    if (slot == -1 || !isObjectReference)
        return false;
    binding.attribute = (uint32_t)slot;
    return true;
}

// targetAddress carries the slot number here, not a memory address. It is not checked against the
// material count at this point; the read and write methods check it on each use, so the count may
// change after binding. The returned class ID tells the caller that the curve holds material
// references.
int RendererAnimationBinding::Resolve(Object& targetObject, const GenericBinding& binding, CurveTarget& target) const
{
    if (AsRenderer(&targetObject) == nullptr)
        return kBindingFailed;
    target.targetAddress = binding.attribute;
    target.targetObject = &targetObject;
    target.customBinding = const_cast<RendererAnimationBinding*>(this);
    return kClassMaterial;
}

void RendererAnimationBinding::WriteReference(const CurveTarget& target, int instanceID) const
{
    Renderer* renderer = TargetRenderer(target);
    // The attribute is unsigned: a negative number written in the path is a
    // slot far past the count.
    if (renderer != nullptr && target.targetAddress < (uintptr_t)renderer->ReadMaterialCount())
        renderer->SetMaterialSlot((int)target.targetAddress, PPtr<Qorta::Material>(instanceID));
}

// Gives instance ID 0 when the target is not a renderer or the slot is past the current count.
int RendererAnimationBinding::ReadReference(const CurveTarget& target) const
{
    Renderer* renderer = TargetRenderer(target);
    if (renderer == nullptr || target.targetAddress >= (uintptr_t)renderer->ReadMaterialCount())
        return 0;
    return renderer->GetMaterialSlot((int)target.targetAddress).GetInstanceID();
}

// --- material properties

bool RendererMaterialAnimationBinding::ParseAttribute(const char* propertyName, bool isObjectReference,
                                                      GenericBinding& binding) const
{
    const size_t prefixLength = sizeof(kMaterialPropertyPrefix) - 1;
    if (isObjectReference || propertyName == nullptr ||
        std::strncmp(propertyName, kMaterialPropertyPrefix, prefixLength) != 0)
        return false;
    const std::string rest(propertyName + prefixLength);
    const size_t dot = rest.find('.');
    // Without a component suffix the property is a single float: "material._Glow" hashes "_Glow"
    // and stores component 0.
    if (dot == std::string::npos)
    {
        binding.attribute = MakeMaterialPropertyAttribute(FastPropertyName::HashName(rest.c_str()), 0,
                                                          kMaterialPropertyFloat);
        return true;
    }
    // Exactly one character may follow the first dot. For "_Color.a" the dot is at 6 and the size
    // is 8, so it passes; "_Color.rg" has size 9 and is refused.
    if (rest.size() != dot + 2)
        return false;
    static const char kColorLetters[] = "rgba";
    static const char kVectorLetters[] = "xyzw";
    const char letter = rest[dot + 1];
    // strchr also matches the terminating zero of the letter list, which would come out as
    // component 4.
    if (letter == '\0')
        return false;
    uint32_t kind, component;
    // The letter alone decides the kind, and its position is the component: "g" gives colour
    // component 1, "z" gives vector component 2.
    if (const char* colour = std::strchr(kColorLetters, letter))
        kind = kMaterialPropertyColor, component = (uint32_t)(colour - kColorLetters);
    else if (const char* axis = std::strchr(kVectorLetters, letter))
        kind = kMaterialPropertyVector, component = (uint32_t)(axis - kVectorLetters);
    else
        return false;
    // Only the part before the dot is hashed, so all channels of a property share one ID. For
    // "_Color.a" the upper four bits are 0x7: component 3 in bits 28-29 and kind 1 in bits 30-31.
    binding.attribute =
        MakeMaterialPropertyAttribute(FastPropertyName::HashName(rest.substr(0, dot).c_str()), component, kind);
    return true;
}

// Swaps the name hash for the shader property index once, so that reads and writes need no lookup
// by hash. Component and kind bits stay as parsed: upper bits 0x7 with index 42 become 0x7000002A.
// An unknown hash still binds, with the all-ones ID that PropertyOf turns into -1.
int RendererMaterialAnimationBinding::Resolve(Object& targetObject, const GenericBinding& binding,
                                              CurveTarget& target) const
{
    if (AsRenderer(&targetObject) == nullptr)
        return kBindingFailed;
    const FastPropertyName property = FastPropertyName::FindByHash(binding.attribute & kMaterialPropertyIDMask);
    const uint32_t id = property.IsSet() ? (uint32_t)property.index & kMaterialPropertyIDMask : kMaterialPropertyIDMask;
    target.targetAddress = (binding.attribute & ~kMaterialPropertyIDMask) | id;
    target.targetObject = &targetObject;
    target.customBinding = const_cast<RendererMaterialAnimationBinding*>(this);
    return kBoundValueFloat;
}

// Looks in the renderer's property block first, then in its materials, and gives 0 if neither has
// the property. An earlier animated write therefore wins over the material's own value.
float RendererMaterialAnimationBinding::ReadFloat(const CurveTarget& target) const
{
    Renderer* renderer = TargetRenderer(target);
    if (renderer == nullptr)
        return 0.0f;
    const uint32_t attribute = (uint32_t)target.targetAddress;
    const uint32_t kind = MaterialPropertyKind(attribute);
    const uint32_t component = MaterialPropertyComponent(attribute);
    const FastPropertyName name = PropertyOf(attribute);
    // Two bits can hold kind 3, which names no property kind.
    if (kind > kMaterialPropertyFloat)
        return 0.0f;
    // The qualification is needed because Renderer declares its own GetPropertyBlock with a
    // parameter, which hides the base overload.
    if (const MaterialPropertyBlock* block = renderer->BaseRenderer::GetPropertyBlock())
    {
        if (kind == kMaterialPropertyVector)
        {
            if (const float* value = block->FindVector(name))
                return value[component];
        }
        else if (kind == kMaterialPropertyColor)
        {
            ColorRGBAf color;
            if (block->GetColor(name, color))
                return color.GetPtr()[component];
        }
        else if (const float* value = block->FindFloat(name))
            return *value;
    }
    float value = 0.0f;
    return ReadFromMaterials(*renderer, name, kind, component, value) ? value : 0.0f;
}

void RendererMaterialAnimationBinding::WriteFloat(const CurveTarget& target, float value) const
{
    Renderer* renderer = TargetRenderer(target);
    if (renderer == nullptr)
        return;
    const uint32_t attribute = (uint32_t)target.targetAddress;
    const uint32_t kind = MaterialPropertyKind(attribute);
    const uint32_t component = MaterialPropertyComponent(attribute);
    const FastPropertyName name = PropertyOf(attribute);
    if (kind > kMaterialPropertyFloat)
        return;
    MaterialPropertyBlock& block = renderer->EnsurePropertyBlock();
    // A float is replaced whole, so it needs no starting value from the materials.
    if (kind == kMaterialPropertyFloat)
        block.SetFloat(name, value);
    else
    {
        // A property new to the block starts from the material's value, so
        // that animating one channel (an alpha fade) keeps the others.
        if (block.FindVector(name) == nullptr)
        {
            // Channels stay 0 when no material has the property. With a material colour of (1,
            // 0.5, 0, 1), writing 0.25 to alpha leaves (1, 0.5, 0, 0.25) in the block. Later
            // writes find the entry and skip this step, so channels animated earlier are kept.
            float seed[4] = {};
            for (uint32_t c = 0; c < 4; ++c)
                ReadFromMaterials(*renderer, name, kind, c, seed[c]);
            if (kind == kMaterialPropertyColor)
                block.AddColor(name, ColorRGBAf(seed[0], seed[1], seed[2], seed[3]));
            else
                block.AddVector(name, seed);
        }
        if (kind == kMaterialPropertyColor)
            block.SetColorComponent(name, value, 4, (int)component);
        else
            block.SetComponent(name, value, 4, (int)component);
    }
    // Must follow the write, since the hash has to describe the block's new contents.
    renderer->UpdatePropertyBlockHash();
}

// The null tests keep a repeated call from replacing instances that are already registered.
void InstallRendererAnimationBindings()
{
    if (gSlotBinding == nullptr)
        gSlotBinding = new RendererAnimationBinding();
    if (gPropertyBinding == nullptr)
        gPropertyBinding = new RendererMaterialAnimationBinding();
    AnimationBindingRegistry& registry = AnimationBindingRegistryInstance();
    registry.Register(kClassRenderer, kBindingTypeRendererMaterialSlot, gSlotBinding);
    registry.Register(kClassRenderer, kBindingTypeRendererMaterialProperty, gPropertyBinding);
}

void RemoveRendererAnimationBindings()
{
    // Unregistering comes before the deletes so that the registry never holds a dangling pointer.
    AnimationBindingRegistry& registry = AnimationBindingRegistryInstance();
    registry.Unregister(kBindingTypeRendererMaterialSlot, gSlotBinding);
    registry.Unregister(kBindingTypeRendererMaterialProperty, gPropertyBinding);
    delete gSlotBinding;
    delete gPropertyBinding;
    // Resetting to null lets a later install create fresh instances.
    gSlotBinding = nullptr;
    gPropertyBinding = nullptr;
}
