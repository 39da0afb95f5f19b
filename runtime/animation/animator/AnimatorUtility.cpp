// The optimised and full forms of an animated character's hierarchy.
#include "runtime/animation/animator/AnimatorUtility.h"

#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Depth first, each Transform before its children (the root first), with an
// explicit stack: stored hierarchies can be deeper than the thread's stack.
// Inactive objects are included.
void CollectHierarchy(Transform& root, std::vector<Transform*>& out)
{
    std::vector<Transform*> stack{ &root };
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        out.push_back(transform);
        // Children are pushed last to first so that the first is popped first: for children A and
        // B the stack gets B, then A, and A with all below it comes out before B.
        for (int c = transform->GetChildrenCount() - 1; c >= 0; --c)
            if (Transform* child = transform->ChildAt(c))
                stack.push_back(child);
    }
}

// The list is complete before it is returned, so callers can move or reparent Transforms while
// they go through it.
std::vector<SkinnedMeshRenderer*> SkinnedMeshesUnder(Transform& root)
{
    std::vector<Transform*> all;
    CollectHierarchy(root, all);
    std::vector<SkinnedMeshRenderer*> meshes;
    for (Transform* transform : all)
        if (Qorta::GameObject* gameObject = transform->GetGameObjectPtr())
            if (Qorta::Component* found = gameObject->FindComponentExactClass(kClassSkinnedMeshRenderer))
                meshes.push_back(static_cast<SkinnedMeshRenderer*>(found));
    return meshes;
}

// "a/b/tip" gives "tip", and a path without a slash gives itself. The result points into `path`
// and lives only as long as that string.
const char* LastComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

Animator* AnimatorWithAvatar(Qorta::GameObject& gameObject)
{
    Qorta::Component* found = gameObject.FindComponentExactClass(kClassAnimator);
    Animator* animator = static_cast<Animator*>(found);
    return animator != nullptr && animator->GetAvatar() != nullptr ? animator : nullptr;
}

// Depth first below root (root itself first): the first Transform named so
// that is not among those already taken.
Transform* FindNamed(Transform& root, const char* name, const std::vector<Transform*>& taken)
{
    // Collected anew on each call, because DeoptimizeTransformHierarchy moves and adds Transforms
    // between calls.
    std::vector<Transform*> all;
    CollectHierarchy(root, all);
    for (Transform* transform : all)
        if (Qorta::GameObject* gameObject = transform->GetGameObjectPtr())
            if (std::strcmp(gameObject->GetObjectName(), name) == 0 &&
                std::find(taken.begin(), taken.end(), transform) == taken.end())
                return transform;
    return nullptr;
}
} // namespace

namespace AnimatorUtility
{
// Moves everything below `transform` directly under `root`; `transform` itself is not moved. For
// root/hips/leg/foot, called with hips, root ends up with hips, leg and foot as children.
void FlattenTransformHierarchy(Transform& transform, Transform& root)
{
    // Each first child moves up, then its own children, until none is left.
    std::vector<Transform*> pending{ &transform };
    while (!pending.empty())
    {
        Transform* current = pending.back();
        pending.pop_back();
        // Reparenting takes the child out of `current`, so index 0 is the next child each time; a
        // rising index would skip every second one.
        while (current->GetChildrenCount() > 0)
        {
            Transform* child = current->ChildAt(0);
            child->SetParent(&root, Transform::kWorldPoseStays);
            pending.push_back(child);
        }
    }
}

// Works in three steps: mark what has a reason to stay, spread the marks to the parents, then
// destroy the unmarked objects. The marks in `retained` run parallel to `all`.
void StripUnusedTransforms(Qorta::GameObject& gameObject, const char* const* names, int nameCount, const char* rootName,
                           const char* const* retainedPaths, int retainedCount, bool retainSkinnedBones)
{
    Transform* top = gameObject.FindTransformComponent();
    if (top == nullptr)
        return;
    std::vector<Transform*> all;
    CollectHierarchy(*top, all);
    std::vector<bool> retained(all.size(), false);
    // Gives -1 for null and for a Transform outside this hierarchy, so bones that do not resolve
    // or lie elsewhere are passed over by the callers.
    auto indexOf = [&](const Transform* transform) -> int {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == transform)
                return (int)i;
        return -1;
    };
    retained[0] = true; // the object itself stays
    for (size_t i = 0; i < all.size(); ++i)
    {
        Qorta::GameObject* owner = all[i]->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        // The Transform is itself a component, so a count above 1 means the object carries
        // something else and must stay.
        if (owner->GetComponentCount() > 1)
            retained[i] = true;
        const char* name = owner->GetObjectName();
        for (int n = 0; n < nameCount && names != nullptr; ++n)
            if (names[n] != nullptr && std::strcmp(names[n], name) == 0)
                retained[i] = true;
        if (rootName != nullptr && rootName[0] != '\0' && std::strcmp(rootName, name) == 0)
            retained[i] = true;
    }
    // Paths are looked up from the object itself, unlike the names above, which match at any
    // depth.
    for (int r = 0; r < retainedCount && retainedPaths != nullptr; ++r)
        if (retainedPaths[r] != nullptr)
            if (Transform* found = top->FindByPath(retainedPaths[r]))
                if (int index = indexOf(found); index >= 0)
                    retained[(size_t)index] = true;
    if (retainSkinnedBones)
        for (SkinnedMeshRenderer* mesh : SkinnedMeshesUnder(*top))
            for (const PPtr<Transform>& bone : mesh->GetBones())
                if (int index = indexOf(bone.Resolve()); index >= 0)
                    retained[(size_t)index] = true;
    // A parent stands before its children in `all`, so one backward pass carries a mark all the
    // way up. For the chain top, a, b, c with c marked, c marks b, b marks a and a marks top; a
    // forward pass would stop at b.
    for (size_t i = all.size(); i-- > 1;)
        if (retained[i])
            if (int parent = indexOf(all[i]->GetParent()); parent >= 0)
                retained[(size_t)parent] = true;
    // Going backwards destroys children before their parents, so no entry still to be visited has
    // gone with its parent. After the pass above, nothing below an unmarked object is marked.
    // Index 0 is not reached.
    for (size_t i = all.size(); i-- > 1;)
        if (!retained[i])
            if (Qorta::GameObject* owner = all[i]->GetGameObjectPtr())
                DestroyObjectWithChecks(owner, 0);
}

void OptimizeTransformHierarchy(Qorta::GameObject& gameObject, const char* const* exposedPaths, int count)
{
    Animator* animator = AnimatorWithAvatar(gameObject);
    // A cleared flag means the hierarchy is already optimised, so a second call does nothing.
    if (animator == nullptr || !animator->GetHasTransformHierarchy())
        return;
    Transform* root = animator->GetAvatarRootTransform();
    if (root == nullptr)
        return;
    for (SkinnedMeshRenderer* mesh : SkinnedMeshesUnder(*root))
    {
        Transform* own = mesh->GetGameObjectPtr() != nullptr ? mesh->GetGameObjectPtr()->FindTransformComponent() : nullptr;
        // The renderer's object takes over the world pose of its root bone. This has to happen
        // before the reference is cleared below and before the bone may be destroyed.
        if (Transform* rootBone = mesh->GetRootBone().Resolve(); rootBone != nullptr && own != nullptr)
            own->SetWorldPositionAndRotation(rootBone->WorldPosition(), rootBone->WorldRotation());
        mesh->SetRootBone(PPtr<Transform>());
        mesh->SetBones(SkinnedMeshRenderer::BoneArray());
    }
    // The children are copied first because flattening adds new children to `root`, which would
    // lengthen a loop running over it directly.
    std::vector<Transform*> children;
    for (int c = 0; c < root->GetChildrenCount(); ++c)
        children.push_back(root->ChildAt(c));
    for (Transform* child : children)
        FlattenTransformHierarchy(*child, *root);
    // Flattening has removed the parents from the paths, so only the last component can still
    // match: "hips/leg/foot" becomes "foot". The pointers refer to the caller's strings.
    std::vector<const char*> names;
    for (int i = 0; i < count && exposedPaths != nullptr; ++i)
        if (exposedPaths[i] != nullptr)
            names.push_back(LastComponent(exposedPaths[i]));
    // Bones need no keeping here, as the renderers' bone lists were emptied above. Objects with
    // further components, and the parents of whatever stays, are kept too.
    StripUnusedTransforms(gameObject, nullptr, 0, nullptr, names.data(), (int)names.size(), false);
    animator->SetTransformHierarchyFlag(false);
}

// Rebuilds the tree from the avatar's skeleton, stored names and default pose, reusing Transforms
// that still exist. Bones are hooked up to the meshes only after all Transforms are in place.
void DeoptimizeTransformHierarchy(Qorta::GameObject& gameObject)
{
    Animator* animator = AnimatorWithAvatar(gameObject);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return;
    Transform* root = animator->GetAvatarRootTransform();
    Avatar* asset = animator->GetAvatar();
    const tavrine::AvatarConstant* avatar = asset->GetAvatarConstant();
    if (root == nullptr || avatar == nullptr || avatar->m_AvatarSkeleton.IsNull() || avatar->m_DefaultPose.IsNull())
        return;
    const tavrine::Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    const tavrine::SkeletonPose& pose = *avatar->m_DefaultPose;
    const TOSMap::Table& names = asset->GetTOSMap();
    auto pathOf = [&](uint32_t id) -> std::string {
        const TOSMap::Table::const_iterator found = names.find(id);
        return found != names.end() ? std::string(found->second.c_str()) : std::string();
    };
    // An empty path stands for the root, which is how a node with no slash in its path finds its
    // parent.
    auto transformAt = [&](const std::string& path) -> Transform* {
        return path.empty() ? root : root->FindByPath(path.c_str());
    };
    // Bones of the same name under different parents ("L/tip", "R/tip") each
    // get a Transform of their own: one placed for an earlier node is not
    // taken again.
    std::vector<Transform*> placed;
    // Node 0 gets no Transform here. The bound on pose.m_Count is needed because m_X is read with
    // the same index. Parents are looked up in the live tree, so a node relies on its parent
    // having been placed before it.
    for (uint32_t i = 1; i < skeleton.m_Count && i < pose.m_Count; ++i)
    {
        // "hips/leg/foot" splits into the name "foot" and the parent path "hips/leg"; "hips" alone
        // has an empty parent path, so its parent is the root.
        const std::string path = pathOf(skeleton.m_ID[i]);
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string parentPath = slash == std::string::npos ? std::string() : path.substr(0, slash);
        if (name.empty())
            continue;
        // A node whose parent has no place (its name is not stored) has none
        // either: nothing is made for it, so no object is left outside the
        // character.
        Transform* parent = transformAt(parentPath);
        if (parent == nullptr)
            continue;
        // Searches the whole tree rather than the parent's children, since a Transform that
        // survived optimising may sit directly under the root. Reusing it keeps its other
        // components.
        Transform* transform = FindNamed(*root, name.c_str(), placed);
        if (transform == nullptr)
        {
            Qorta::GameObject* made = NewGameObjectWithComponents(name.c_str(), "Transform", nullptr);
            transform = made != nullptr ? made->FindTransformComponent() : nullptr;
        }
        // FindNamed starts with the root itself, which must not be hung below one of its own
        // descendants.
        if (transform == nullptr || transform == root)
            continue;
        // The local pose is set in full right after, so the pose the Transform had before does not
        // matter.
        transform->SetParent(parent, 0);
        placed.push_back(transform);
        const math::xform& x = pose.m_X[i];
        transform->SetLocalRotation(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
        transform->SetLocalPosition(Vector3f(x.t.x, x.t.y, x.t.z));
        transform->SetLocalScale(Vector3f(x.s.x, x.s.y, x.s.z));
    }
    // Goes from name hash to skeleton node to stored path to Transform, and gives null for a hash
    // the skeleton does not have.
    auto transformOfNode = [&](uint32_t hash) -> Transform* {
        const int32_t node = tavrine::Skeleton::IndexOfNodeID(skeleton, hash);
        return node >= 0 ? transformAt(pathOf(skeleton.m_ID[(uint32_t)node])) : nullptr;
    };
    for (SkinnedMeshRenderer* mesh : SkinnedMeshesUnder(*root))
    {
        Mesh* shared = mesh->GetSharedMesh();
        Transform* own = mesh->GetGameObjectPtr()->FindTransformComponent();
        // A hash of 0 counts as no root bone.
        Transform* rootBone = shared != nullptr && shared->GetRootBoneNameHash() != 0
                                  ? transformOfNode(shared->GetRootBoneNameHash())
                                  : nullptr;
        // A renderer is not made its own root bone; the reference stays empty instead.
        mesh->SetRootBone(PPtr<Transform>(rootBone != own ? rootBone : nullptr));
        SkinnedMeshRenderer::BoneArray bones;
        // A bone that is not found is still added, as an empty reference, so that each position
        // matches the mesh's list of hashes. Without a mesh the bone list ends up empty.
        if (shared != nullptr)
            for (uint32_t hash : shared->GetBoneNameHashes())
                bones.push_back(PPtr<Transform>(transformOfNode(hash)));
        mesh->SetBones(bones);
    }
    // Set last, once the tree and the bones are complete; from then on another call returns at the
    // top.
    animator->SetTransformHierarchyFlag(true);
}
} // namespace AnimatorUtility
