// Blend-shape weights as animation curves see them: "blendShape.<channel>"
// names, bound to the channel index of the renderer's mesh.
#include "runtime/mesh/BlendShapeAnimationBinding.h"

#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/StreamHashes.h"

#include <cstdlib>
#include <cstring>

namespace
{
const char kBlendShapePrefix[] = "blendShape.";
// Ends at the bracket, so the index follows directly; AttributeToPropertyPath adds the closing
// one.
const char kWeightsPathPrefix[] = "m_BlendShapeWeights.Array.data[";

// The one shared binding, null while none is installed. Install creates it and Remove deletes it.
BlendshapePropertyBinding* gBlendShapeBinding = nullptr;

// The class check makes the cast valid. Null or an object of another class gives null, which lets
// reads return 0 and writes do nothing.
SkinnedMeshRenderer* AsSkinnedRenderer(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassSkinnedMeshRenderer) ? static_cast<SkinnedMeshRenderer*>(object)
                                                                                  : nullptr;
}
} // namespace

float BlendshapePropertyBinding::ReadFloat(const CurveTarget& target) const
{
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(target.targetObject);
    return renderer != nullptr ? renderer->GetBlendShapeWeight((int)target.targetAddress) : 0.0f;
}

void BlendshapePropertyBinding::WriteFloat(const CurveTarget& target, float value) const
{
    if (SkinnedMeshRenderer* renderer = AsSkinnedRenderer(target.targetObject))
        renderer->SetBlendShapeWeight((int)target.targetAddress, value);
}

bool BlendshapePropertyBinding::ParseAttribute(const char* propertyName, bool isObjectReference,
                                               GenericBinding& binding) const
{
    const size_t prefixLength = sizeof(kBlendShapePrefix) - 1;
    if (isObjectReference || propertyName == nullptr || std::strncmp(propertyName, kBlendShapePrefix, prefixLength) != 0)
        return false;
    const char* rest = propertyName + prefixLength;
    const size_t length = std::strlen(rest);
    // Starting from all ones and inverting at the end is the usual CRC-32 form. No bytes at all
    // give 0 in that form too, so the empty name agrees with it.
    binding.attribute = length == 0 ? 0u : Crc32Update(0xFFFFFFFFu, rest, length) ^ 0xFFFFFFFFu;
    return true;
}

// Turns the name hash into a channel index once, so reads and writes need no lookup. The index
// belongs to the mesh held at this moment and does not follow a later change of mesh. The target
// is filled only on success.
int BlendshapePropertyBinding::Resolve(Object& targetObject, const GenericBinding& binding, CurveTarget& target) const
{
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(&targetObject);
    Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return kBindingFailed;
    const int index = GetBlendShapeIndexByHash(mesh->GetBlendShapeData(), binding.attribute);
    if (index < 0)
        return kBindingFailed;
    target.targetAddress = (uintptr_t)index;
    target.targetObject = &targetObject;
    target.customBinding = const_cast<BlendshapePropertyBinding*>(this);
    return kBoundValueFloat;
}

std::string BlendshapePropertyBinding::PropertyPathToAttribute(Object& targetObject, const char* propertyPath) const
{
    const size_t prefixLength = sizeof(kWeightsPathPrefix) - 1;
    if (propertyPath == nullptr || std::strncmp(propertyPath, kWeightsPathPrefix, prefixLength) != 0)
        return std::string();
    // For "m_BlendShapeWeights.Array.data[3]" atol reads 3 and stops at the bracket.
    const long index = std::atol(propertyPath + prefixLength);
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(&targetObject);
    Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
    // Compared as signed numbers: a mesh without channels gives a limit of -1, which rejects every
    // index.
    if (mesh == nullptr || index < 0 || index > (long)mesh->GetBlendShapeChannelCount() - 1)
        return std::string();
    return std::string(kBlendShapePrefix) + GetBlendShapeName(mesh->GetBlendShapeData(), (int)index);
}

std::string BlendshapePropertyBinding::AttributeToPropertyPath(const CurveTarget& target) const
{
    return std::string(kWeightsPathPrefix) + std::to_string((long long)target.targetAddress) + "]";
}

void InstallBlendShapeAnimationBinding()
{
    // A second call registers the existing object again instead of creating another.
    if (gBlendShapeBinding == nullptr)
        gBlendShapeBinding = new BlendshapePropertyBinding();
    AnimationBindingRegistryInstance().Register(kClassSkinnedMeshRenderer, kBindingTypeBlendShape, gBlendShapeBinding);
}

void RemoveBlendShapeAnimationBinding()
{
    if (gBlendShapeBinding == nullptr)
        return;
    // Unregistered before the delete, so the registry is not left with a pointer to a freed
    // object. The null afterwards lets a later install start afresh.
    AnimationBindingRegistryInstance().Unregister(kBindingTypeBlendShape, gBlendShapeBinding);
    delete gBlendShapeBinding;
    gBlendShapeBinding = nullptr;
}
