// A small scene built the engine's way under fixed instance IDs, so that every
// run of a target makes the same objects: a root with two children and a
// grandchild (one under a rect transform, one inactive), and the global
// managers the engine registers. Seeds are written from it, and the memory
// target reads its inputs against it.
#pragma once

#include "runtime/scene/object/ClassID.h"

#include <vector>

class Object;
class SerializedFileWriter;

class FuzzScene
{
public:
    // The IDs are stored-object IDs (positive, even) below kFirstFreeID.
    enum { kRootID = 2, kFirstFreeID = 1000 };

    FuzzScene();
    ~FuzzScene();
    FuzzScene(const FuzzScene&) = delete;
    FuzzScene& operator=(const FuzzScene&) = delete;

    // Game objects, each followed by its components, under local IDs 1, 2, ...
    void AddTo(SerializedFileWriter& writer) const;
    // The managers under local IDs 1, 2, ... (made on first use).
    void AddManagersTo(SerializedFileWriter& writer);

    const std::vector<Object*>& HierarchyObjects() const { return m_Hierarchy; }
    const std::vector<Object*>& Managers();

private:
    std::vector<Object*> m_Hierarchy;
    std::vector<Object*> m_Managers;
    std::vector<int> m_ManagerIDs;
    int m_NextID;
};
