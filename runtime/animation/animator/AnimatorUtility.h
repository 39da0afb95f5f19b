// Switching an animated character between its full Transform hierarchy and
// the optimised form: only the Transforms something else needs, all direct
// children of the avatar root, with the skinned meshes reading the
// Animator's skeleton pose; and back, rebuilt from the avatar's skeleton,
// default pose and stored names.
#pragma once

#include <cstdint>

class Transform;
namespace Qorta
{
class GameObject;
}

namespace AnimatorUtility
{
// Nothing unless the object has an Animator with an avatar that keeps (to
// optimise) or has lost (to deoptimise) its hierarchy. Exposed paths keep
// their last component's direct child of the Animator's Transform.
void OptimizeTransformHierarchy(Qorta::GameObject& gameObject, const char* const* exposedPaths, int count);
void DeoptimizeTransformHierarchy(Qorta::GameObject& gameObject);

// Every descendant of transform becomes a direct child of root, keeping its
// world pose.
void FlattenTransformHierarchy(Transform& transform, Transform& root);
// Destroys every Transform under the object (not the object itself) that has
// no component besides itself, is not named (names, or the root name when
// not empty), is not found by one of the retained paths, nor is a skinned
// bone (with retainSkinnedBones), nor the ancestor of one that stays.
void StripUnusedTransforms(Qorta::GameObject& gameObject, const char* const* names, int nameCount,
                           const char* rootName, const char* const* retainedPaths, int retainedCount,
                           bool retainSkinnedBones);
// The record whose first field (a name) equals name: length, then bytes.
template<class Record>
const Record* FindBoneRecordByName(const Record* records, int count, const char* name, uint32_t length)
{
    for (int i = 0; i < count; ++i)
    {
        const auto& candidate = records[i].name;
        if (candidate.size() == length && candidate.compare(0, length, name, length) == 0)
            return &records[i];
    }
    return nullptr;
}
} // namespace AnimatorUtility
