// Transform path hashes below an animation root and the search for the
// transform under an animator that best matches an avatar's skeleton.
#pragma once

#include "runtime/core/memory/DynamicArray.h"

#include <cstdint>

class Transform;
namespace tavrine
{
struct Skeleton;
}

// The register before the final complement: all ones stands for the empty
// path, so the first name is hashed alone and later ones follow a "/". The
// hash of a path is the complement of its register.
uint32_t AppendPathHash(uint32_t pathRegister, const char* name);

// The child (searched from firstChild, wrapping once) whose path hash below
// the parent's register is hash; its register goes to childRegister.
Transform* FindChildByPathHash(const Transform& transform, uint32_t parentRegister, uint32_t hash,
                               uint32_t& childRegister, int firstChild);
// How many skeleton nodes below node are found, by path, below transform.
int CountMatchingSkeletonNodes(const Transform& transform, const tavrine::Skeleton& skeleton, int32_t node,
                               uint32_t pathRegister);
// Pairs of a child and a hash of the list equal to the child's name hash.
int CountChildrenWithNameHashes(const Transform& transform, const uint32_t* hashes, uint32_t count);
// The transform and all below it, each before its children.
void CollectTransformsDepthFirst(Transform& transform, DynamicArray<Transform*>& out);

// Mode 1 scores a candidate by the skeleton's nodes found below it by path,
// any other mode by its children named by the hashes. The first candidate
// (depth first) with the highest score wins; none scores above 0 gives null.
Transform* FindBestAvatarRoot(const tavrine::Skeleton& skeleton, const uint32_t* hashes, uint32_t count,
                              Transform& root, int mode);
