// Binding of legacy animation curves to the objects of a hierarchy: a curve
// names a transform path below the animated root, a class, an attribute and,
// for scripts, the script; the binder turns that name into a target object,
// the address of the animated value and a bind kind that says how a float is
// written there. It also finds the topmost animated Transforms, the ones that
// receive the change notification after a frame's writes.
#pragma once

#include "runtime/animation/CurveKey.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/ClassID.h"

#include <cstdint>
#include <map>
#include <vector>

class Object;
class Transform;
class TypeTree;

// Bits 0-3 of a bind kind; the bits above carry kind-specific data.
enum LegacyBindKind : uint32_t
{
    kUnbound = 0,
    kBindLocalPosition = 1,     // address: the Transform's local position
    kBindLocalRotation = 2,     // address: its local rotation
    kBindLocalScale = 3,        // address: its local scale
    kBindFloatField = 5,        // address: a float field
    kBindBoolField = 6,         // address: a one-byte boolean field
    kBindBlendShape = 7,        // bits 4-31: the blend-shape channel
    kBindGameObjectActive = 8,  // target: the game object
    kBindMaterialField = 9,     // a "PPtr<Material>" field; floats are not written
    kBindSpriteField = 10,      // a "PPtr<Sprite>" field; floats are not written
    kBindMaterialFloat = 11,    // address: material index; bits 4-27: property
    kBindMaterialColor = 12,    // ... bits 28-31: component of a colour or vector
    kBindMaterialScaleOffset = 13, // ... component of scale x, y, offset x, y
    kBindKindMask = 0xF,
};

// The bits of Transform change masks that bound curves announce.
enum : uint32_t
{
    kAnimatedPositionChange = 1,
    kAnimatedRotationChange = 2,
    kAnimatedScaleChange = 8,
};

inline uint32_t BindKindOf(uint32_t bindKind) { return bindKind & kBindKindMask; }
inline int BlendShapeIndexOf(uint32_t bindKind) { return (int)(bindKind >> 4); }
// The property's name index as bound: only its low 24 bits are kept.
inline int32_t MaterialPropertyOf(uint32_t bindKind) { return (int32_t)((bindKind >> 4) & 0xFFFFFFu); }
inline int MaterialComponentOf(uint32_t bindKind) { return (int)(bindKind >> 28); }
inline uint32_t MakeMaterialBindKind(uint32_t kind, int32_t propertyIndex, int component)
{
    return kind | (((uint32_t)propertyIndex & 0xFFFFFFu) << 4) | ((uint32_t)component << 28);
}

struct LegacyCurveTarget
{
    // Of the target when bound (0 unbound): a writer compares it with the
    // live object before it trusts the pointers below.
    int targetInstanceID = 0;
    // The animated value's address; for material kinds the material index.
    uintptr_t targetAddress = 0;
    uint32_t bindKind = kUnbound;
    // One bit per active state animating this slot: the blender's, never
    // touched by binding.
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
};

typedef std::vector<LegacyCurveTarget, StlAllocator<LegacyCurveTarget, kMemAnimation>> LegacyCurveTargets;
typedef std::vector<Transform*, StlAllocator<Transform*, kMemAnimation>> AnimatedTransforms;

class LegacyCurveBinder
{
public:
    LegacyCurveBinder() = default;
    LegacyCurveBinder(const LegacyCurveBinder&) = delete;
    LegacyCurveBinder& operator=(const LegacyCurveBinder&) = delete;
    ~LegacyCurveBinder();

    // True when the attribute of the class resolves on the target (kind not 0).
    bool ResolveAttribute(ClassID classID, Object& target, const char* attribute, uintptr_t& outAddress,
                          uint32_t& outKind);
    // Binds one key below the root; the state mask of the target is kept.
    bool BindCurve(const CurveKey& key, Transform& root, LegacyCurveTarget& outTarget);
    // Binds every key of the set into targets[slot], collects the topmost
    // animated Transforms below the root and the Transform change bits that
    // the bound Transform curves announce.
    void BindCurveKeySet(const CurveKeySet& keys, Transform& root, LegacyCurveTargets& targets,
                         AnimatedTransforms& animated, uint32_t& changeMask);

    // The object a key names below the root, or null.
    static Object* FindTargetObject(const CurveKey& key, Transform& root, Transform** outTransform = nullptr);

    size_t CachedLayoutCount() const { return m_Layouts.size(); }

    static void StaticInitialize();
    static void StaticDestroy();

private:
    // The cached layout of the class, built from this object when missing.
    const TypeTree& LayoutOf(Object& target);
    bool ResolveStoredField(ClassID classID, Object& target, const char* attribute, uintptr_t& outAddress,
                            uint32_t& outKind);

    std::map<ClassID, TypeTree*> m_Layouts;
};

LegacyCurveBinder& LegacyCurveBinderInstance();

// Writes one float by the target's bind kind; true when written. Kinds 1-3
// (vectors and rotations) and the object-reference kinds are the caller's.
bool ApplyFloatToTarget(const LegacyCurveTarget& target, float value);
// After a plain field write (kinds 5, 6) the target object is told, awake
// mode 16, so that it can react to its new values.
void NotifyTargetAfterFieldWrite(const LegacyCurveTarget& target);
