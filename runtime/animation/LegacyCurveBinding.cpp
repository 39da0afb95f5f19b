// Resolving legacy curve names against a hierarchy and writing floats through
// the bound targets.
#include "runtime/animation/LegacyCurveBinding.h"

#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshTypes.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ComponentSearches.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"
#include "runtime/transfer/TypeTree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr ClassID kLegacyMaterialClass = 21;
constexpr ClassID kLegacySkinnedMeshClass = 137;
constexpr uint32_t kMetaIntegerShownAsBool = 0x100;
// AwakeAfterLoad mode after animation wrote plain fields of an object.
constexpr int kAwakeAfterAnimationWrite = 16;
const char kBlendShapePrefix[] = "blendShape.";

LegacyCurveBinder* gLegacyCurveBinder = nullptr;
// Registers the two functions while globals are constructed. A binder made earlier by first use is
// kept, because StaticInitialize creates one only when there is none.
void* gLegacyCurveBinderHook =
    AddStartupShutdownHook(&gLegacyCurveBinderHook, LegacyCurveBinder::StaticInitialize, LegacyCurveBinder::StaticDestroy, 0);

bool AttributeStartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A float that turns a flag on: anything outside [-0.001, 0.001].
bool IsLegacyFlagOn(float value) { return value < -0.001f || value > 0.001f; }

// The bind kind has 24 bits for a property's name index. The device's
// built-in names carry their kind in the top bits and would lose it (and then
// name another property); materials never hold them, so they do not bind.
bool FitsMaterialBindKind(FastPropertyName name)
{
    return name.IsSet() && !name.IsBuiltin() && name.index <= 0xFFFFFF;
}

// "[n]." selects material n; the property follows. Property "name" is a
// float, "name.<c>" one component of a colour or vector, "name.offset.<x|y>"
// and "name.scale.<x|y>" one of a texture's scale-and-offset.
bool ParseMaterialAttribute(const char* attribute, uintptr_t& outAddress, uint32_t& outKind)
{
    long materialIndex = 0;
    const char* property = attribute;
    if (attribute[0] == '[')
    {
        // The index is not range-checked here: it is stored in place of an address, and
        // ApplyFloatToTarget tests it against the renderer's material count at the write. Brackets
        // without digits give 0, the same as no brackets.
        materialIndex = std::strtol(attribute + 1, nullptr, 10);
        const char* dot = std::strchr(attribute + 1, '.');
        if (dot == nullptr)
            return false;
        property = dot + 1;
    }
    const char* dot = std::strchr(property, '.');
    if (dot == nullptr)
    {
        const FastPropertyName name(property);
        if (!FitsMaterialBindKind(name))
            return false;
        outKind = MakeMaterialBindKind(kBindMaterialFloat, name.index, 0);
        outAddress = (uintptr_t)(intptr_t)materialIndex;
        return true;
    }
    const char component = dot[1];
    // Two characters decide the rest: the one after the property's dot and the attribute's last.
    // "[2]._Color.g" gives material 2, property "_Color" and component 1; "_MainTex.offset.y"
    // gives material 0 and component 3.
    const char last = attribute[std::strlen(attribute) - 1];
    uint32_t kind = kBindMaterialColor;
    int index;
    switch (component)
    {
    case 'x': index = 0; break;
    // "r" must end the attribute: "rgb" is no component.
    case 'r':
        if (last != 'r')
            return false;
        index = 0;
        break;
    case 'g': case 'y': index = 1; break;
    case 'b': case 'z': index = 2; break;
    case 'a': case 'w': index = 3; break;
    // Scale takes components 0 and 1, offset 2 and 3; any ending other than x counts as y.
    case 'o': kind = kBindMaterialScaleOffset; index = last == 'x' ? 2 : 3; break;
    case 's': kind = kBindMaterialScaleOffset; index = last == 'x' ? 0 : 1; break;
    default: return false;
    }
    const std::string text(property, (size_t)(dot - property));
    const FastPropertyName name(text.c_str());
    if (!FitsMaterialBindKind(name))
        return false;
    outKind = MakeMaterialBindKind(kind, name.index, index);
    outAddress = (uintptr_t)(intptr_t)materialIndex;
    return true;
}

// Types not listed stay unbound, as does a UInt8 without the flag. Material and Sprite references
// do get a kind, but ApplyFloatToTarget has no case for it and returns false.
uint32_t BindKindForFieldType(const TypeTree& node)
{
    if (node.m_Type == "float")
        return kBindFloatField;
    if (node.m_Type == "bool")
        return kBindBoolField;
    if (node.m_Type == "UInt8" && (node.m_MetaFlag & kMetaIntegerShownAsBool) != 0)
        return kBindBoolField;
    if (node.m_Type == "PPtr<Material>")
        return kBindMaterialField;
    if (node.m_Type == "PPtr<Sprite>")
        return kBindSpriteField;
    return kUnbound;
}

bool IsRootOrBelow(Transform& transform, Transform& root)
{
    for (Transform* at = &transform; at != nullptr; at = at->GetParent())
        if (at == &root)
            return true;
    return false;
}

// Compares prefixes, so a name with a component after it, such as "m_LocalPosition.x", sets the
// same bit as the whole vector.
uint32_t ChangeBitsOfTransformAttribute(const char* attribute)
{
    uint32_t bits = 0;
    if (AttributeStartsWith(attribute, "m_LocalRotation"))
        bits |= kAnimatedRotationChange;
    if (AttributeStartsWith(attribute, "m_LocalPosition"))
        bits |= kAnimatedPositionChange;
    if (AttributeStartsWith(attribute, "m_LocalScale"))
        bits |= kAnimatedScaleChange;
    return bits;
}
} // namespace

LegacyCurveBinder::~LegacyCurveBinder()
{
    for (auto& entry : m_Layouts)
        delete entry.second;
}

void LegacyCurveBinder::StaticInitialize()
{
    if (gLegacyCurveBinder == nullptr)
        gLegacyCurveBinder = new LegacyCurveBinder();
}

void LegacyCurveBinder::StaticDestroy()
{
    delete gLegacyCurveBinder;
    // Cleared so that a later LegacyCurveBinderInstance builds a new binder instead of returning
    // the deleted one.
    gLegacyCurveBinder = nullptr;
}

LegacyCurveBinder& LegacyCurveBinderInstance()
{
    // Programs that bind before the start-up hooks ran get it on first use.
    if (gLegacyCurveBinder == nullptr)
        LegacyCurveBinder::StaticInitialize();
    return *gLegacyCurveBinder;
}

const TypeTree& LegacyCurveBinder::LayoutOf(Object& target)
{
    // Cached by the object's own class, not the class the curve names: a
    // curve naming a base class binds objects of several derived classes,
    // whose fields sit at different offsets.
    const ClassID classID = target.GetClassID();
    // Relies on objects of one class sharing their offsets; ResolveStoredField does not send
    // objects with a layout of their own here. The returned reference stays valid as the map
    // grows, since layouts are allocated separately, and ends with the binder.
    auto found = m_Layouts.find(classID);
    if (found != m_Layouts.end())
        return *found->second;
    TypeTree* layout = new TypeTree();
    BuildObjectLayout(target, *layout, 0);
    m_Layouts.emplace(classID, layout);
    return *layout;
}

// Looks the attribute up in the object's type tree and turns the node into a raw address, which
// holds only while the object, or the script instance for a managed field, stays where it is. The
// outputs are written after the last check, so a failure leaves them alone.
bool LegacyCurveBinder::ResolveStoredField(ClassID classID, Object& target, const char* attribute, uintptr_t& outAddress,
                                           uint32_t& outKind)
{
    // A script's fields depend on the instance: its layout is built each time.
    const bool perInstance = classID == kClassMonoBehaviour || target.HasPerInstanceLayout();
    TypeTree instanceLayout;
    if (perInstance)
        BuildObjectLayout(target, instanceLayout, 0);
    const TypeTree& layout = perInstance ? instanceLayout : LayoutOf(target);

    // The node points into the layout, which for a per-instance object ends with this call, so
    // only the address and the kind are passed out.
    const TypeTree* node = TypeTree::FindByPath(layout, attribute);
    if (node == nullptr)
        return false;
    uintptr_t address = 0;
    if (node->m_ByteOffset != -1)
        address = reinterpret_cast<uintptr_t>(&target) + (uintptr_t)node->m_ByteOffset;
    else if (perInstance)
    {
        // A managed field: its address must lie inside the script's instance.
        MonoBehaviour* behaviour = AsMonoBehaviour(&target);
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance == nullptr || node->m_DirectPtr == nullptr)
            return false;
        const uintptr_t start = reinterpret_cast<uintptr_t>(instance);
        const uintptr_t field = reinterpret_cast<uintptr_t>(node->m_DirectPtr);
        const int size = ScriptClassGetInstanceSize(ScriptObjectGetClass(instance));
        // The first comparison keeps the unsigned subtraction from wrapping. For an instance at
        // 1000 with size 40, fields from 1000 to 1039 pass and 1040 fails; a size of zero or less
        // lets none pass.
        if (field < start || field - start >= (uintptr_t)std::max(size, 0))
            return false;
        address = field;
    }
    else
        return false;

    const uint32_t kind = BindKindForFieldType(*node);
    if (kind == kUnbound)
        return false;
    outAddress = address;
    outKind = kind;
    return true;
}

// Names with special handling come first; what they do not match falls through to the stored
// fields, except for material curves. The class ID comes from the curve, so the special cases test
// the object's real type before they give out an address or kind.
bool LegacyCurveBinder::ResolveAttribute(ClassID classID, Object& target, const char* attribute, uintptr_t& outAddress,
                                         uint32_t& outKind)
{
    outAddress = 0;
    outKind = kUnbound;
    if (attribute == nullptr)
        return false;
    if (classID == kClassGameObject)
    {
        if (std::strcmp(attribute, "m_IsActive") == 0 && dynamic_cast<Qorta::GameObject*>(&target) != nullptr)
        {
            outKind = kBindGameObjectActive;
            outAddress = reinterpret_cast<uintptr_t>(&target);
            return true;
        }
    }
    else if (classID == kClassTransform)
    {
        if (Transform* transform = dynamic_cast<Transform*>(&target))
        {
            const void* field = nullptr;
            // These kinds stand for the whole vector or rotation and record where the Transform
            // keeps it. ApplyFloatToTarget has no case for them, so a single float is not written
            // through them.
            if (std::strcmp(attribute, "m_LocalPosition") == 0)
                field = &transform->GetLocalPosition(), outKind = kBindLocalPosition;
            else if (std::strcmp(attribute, "m_LocalRotation") == 0)
                field = &transform->GetLocalRotation(), outKind = kBindLocalRotation;
            else if (std::strcmp(attribute, "m_LocalScale") == 0)
                field = &transform->GetLocalScale(), outKind = kBindLocalScale;
            if (field != nullptr)
            {
                outAddress = reinterpret_cast<uintptr_t>(field);
                return true;
            }
        }
    }
    else if (classID == kLegacyMaterialClass)
    {
        // Material curves name the properties of the renderer's materials;
        // they have no stored field to fall back to.
        if (AsRenderer(&target) == nullptr || !ParseMaterialAttribute(attribute, outAddress, outKind))
        {
            outAddress = 0;
            outKind = kUnbound;
            return false;
        }
        return true;
    }
    else if (classID == kLegacySkinnedMeshClass && AttributeStartsWith(attribute, kBlendShapePrefix))
    {
        SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
        Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
        // sizeof counts the terminating zero, so 12 - 1 skips the 11 characters of the prefix and
        // "blendShape.Smile" looks up "Smile". A negative index sends the attribute on to the
        // stored fields.
        const int index =
            mesh != nullptr ? GetBlendShapeIndex(mesh->GetBlendShapeData(), attribute + sizeof(kBlendShapePrefix) - 1) : -1;
        if (index >= 0)
        {
            // The low four bits keep the kind and the index sits above them: index 3 adds 0x30.
            // The index belongs to the mesh shared at bind time and is not looked up again at a
            // write.
            outKind = ((uint32_t)index << 4) | kBindBlendShape;
            outAddress = reinterpret_cast<uintptr_t>(&target);
            return true;
        }
    }
    return ResolveStoredField(classID, target, attribute, outAddress, outKind);
}

Object* LegacyCurveBinder::FindTargetObject(const CurveKey& key, Transform& root, Transform** outTransform)
{
    Transform* transform = key.path == nullptr || key.path[0] == '\0' ? &root : root.FindByPath(key.path);
    // Paths name Transforms below the root. The path search also climbs with
    // ".." and starts from the scene with "/": what that finds outside the
    // root is not this component's to animate (and would never hear of the
    // writes).
    if (transform != nullptr && !IsRootOrBelow(*transform, root))
        transform = nullptr;
    // Reported even when no object is found below, so a caller can tell a missing Transform from a
    // missing component.
    if (outTransform != nullptr)
        *outTransform = transform;
    Qorta::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return nullptr;
    if (key.classID == kClassGameObject)
        return gameObject;
    // Material curves are bound to the renderer, not to a material; the material is picked at each
    // write.
    if (key.classID == kLegacyMaterialClass)
        return gameObject->FindComponentDerivedFrom(kClassRenderer);
    return FindComponentOfClassOrScript(*gameObject, key.classID, key.script.Resolve());
}

bool LegacyCurveBinder::BindCurve(const CurveKey& key, Transform& root, LegacyCurveTarget& outTarget)
{
    // Cleared first, so a curve that does not resolve leaves no address of an earlier binding in a
    // reused target.
    outTarget.targetInstanceID = 0;
    outTarget.targetAddress = 0;
    outTarget.bindKind = kUnbound;
    outTarget.targetObject = nullptr;
    Object* object = FindTargetObject(key, root);
    uintptr_t address = 0;
    uint32_t kind = kUnbound;
    if (object == nullptr || !ResolveAttribute(key.classID, *object, key.attribute, address, kind))
        return false;
    outTarget.targetInstanceID = object->GetInstanceID();
    outTarget.targetAddress = address;
    outTarget.bindKind = kind;
    outTarget.targetObject = object;
    return true;
}

void LegacyCurveBinder::BindCurveKeySet(const CurveKeySet& keys, Transform& root, LegacyCurveTargets& targets,
                                        AnimatedTransforms& animated, uint32_t& changeMask)
{
    // One entry per distinct key, at the index that is the key's slot, so a curve can reach its
    // target through the slot alone.
    targets.resize(keys.size());
    animated.clear();
    changeMask = 0;
    // The Transforms that bound curves animate; marked here rather than in
    // the objects, so that nothing is left behind outside the root's subtree.
    std::vector<Transform*, StlAllocator<Transform*, kMemTempAlloc>> marked;
    keys.ForEach([&](const CurveKey& key) {
        if (key.slot < 0 || (size_t)key.slot >= targets.size())
            return;
        LegacyCurveTarget& target = targets[(size_t)key.slot];
        // The binding itself is done for other classes too; what follows is for Transform curves
        // that did resolve, so changeMask and the marks leave out curves without a target.
        if (!BindCurve(key, root, target) || key.classID != kClassTransform)
            return;
        marked.push_back(static_cast<Transform*>(target.targetObject));
        changeMask |= ChangeBitsOfTransformAttribute(key.attribute);
    });
    // A Transform is marked once for each of its bound curves. Sorting by address brings the
    // repeats together for unique and is what binary_search needs; the order of animated comes
    // from the walk below.
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());

    // Pre-order in child order; below a marked Transform nothing more is
    // collected, so each listed one covers its whole subtree.
    std::vector<Transform*, StlAllocator<Transform*, kMemTempAlloc>> pending{&root};
    while (!pending.empty() && !marked.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (std::binary_search(marked.begin(), marked.end(), transform))
        {
            // The children are not pushed. If root has children A and B, and A, its child C and B
            // are marked, animated becomes A, B.
            animated.push_back(transform);
            continue;
        }
        // Pushed last to first, because the stack hands back the newest entry: child 0 and its
        // subtree are visited before child 1.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (Transform* child = transform->ChildAt(i))
                pending.push_back(child);
    }
}

// Returns whether the value was handed to the target. It relies on the kind set at bind time: the
// casts below do not test the type, so the object must still exist and be the one that was bound.
bool ApplyFloatToTarget(const LegacyCurveTarget& target, float value)
{
    const uint32_t kind = BindKindOf(target.bindKind);
    switch (kind)
    {
    case kBindFloatField:
        *reinterpret_cast<float*>(target.targetAddress) = value;
        return true;
    case kBindBoolField:
        *reinterpret_cast<uint8_t*>(target.targetAddress) = IsLegacyFlagOn(value) ? 1 : 0;
        return true;
    case kBindBlendShape:
        static_cast<SkinnedMeshRenderer*>(target.targetObject)->SetBlendShapeWeight(BlendShapeIndexOf(target.bindKind), value);
        return true;
    case kBindGameObjectActive:
        static_cast<Qorta::GameObject*>(target.targetObject)->SetActive(IsLegacyFlagOn(value));
        return true;
    case kBindMaterialFloat:
    case kBindMaterialColor:
    case kBindMaterialScaleOffset:
    {
        Renderer* renderer = static_cast<Renderer*>(target.targetObject);
        const intptr_t index = (intptr_t)target.targetAddress;
        // Tested at each write, because the index comes unchecked from the attribute and the
        // renderer's materials can change after binding.
        if (index < 0 || index >= (intptr_t)renderer->ReadMaterialCount())
            return false;
        Qorta::Material* material = renderer->GetOrCreateMaterialInstance((int)index);
        if (material == nullptr)
            return false;
        // The property's index was packed into the bind kind, so no name is looked up per write.
        // For a plain float the component is 0 and not used.
        const FastPropertyName property(MaterialPropertyOf(target.bindKind));
        const int component = MaterialComponentOf(target.bindKind);
        if (kind == kBindMaterialScaleOffset)
            material->SetTextureScaleOffsetComponent(property, component, value);
        else if (kind == kBindMaterialColor)
            material->SetColorComponent(property, component, value);
        else
            material->SetFloat(property, value);
        return true;
    }
    default:
        return false;
    }
}

void NotifyTargetAfterFieldWrite(const LegacyCurveTarget& target)
{
    const uint32_t kind = BindKindOf(target.bindKind);
    // The two field kinds are stored straight into memory, past the object's own methods, so the
    // object is told here; call it after the write. Blend shapes, active flags and material values
    // go through methods and get no call.
    if ((kind == kBindFloatField || kind == kBindBoolField) && target.targetObject != nullptr)
        target.targetObject->AwakeAfterLoad(kAwakeAfterAnimationWrite);
}
