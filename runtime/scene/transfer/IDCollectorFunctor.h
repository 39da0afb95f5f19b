// The reference collector: walks the strong references of an object (fields
// flagged 0x40) and gathers the instance ID of everything reachable from it.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/transfer/GenerateIDFunctor.h"

#include <functional>
#include <set>
#include <vector>

class Object;

typedef std::set<int, std::less<int>, StlAllocator<int, kMemSerialization>> InstanceIDSet;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    // The set is the caller's; IDs already in it are not visited again.
    explicit IDCollectorFunctor(InstanceIDSet& collected) : m_Collected(collected) {}

    // Returns the ID unchanged; a strong reference to a live or loadable
    // object adds it and, the first time, walks its references.
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override;

private:
    InstanceIDSet& m_Collected;
    // Collected objects whose references are not walked yet.
    std::vector<int, StlAllocator<int, kMemSerialization>> m_Pending;
    bool m_Walking = false;
};

// Adds the object and everything reachable from it through strong
// references to the set; stored objects on the way may be loaded.
void CollectReferencedObjects(Object& object, InstanceIDSet& collected);
