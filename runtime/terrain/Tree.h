// Tree: marks a game object as a tree prefab. Each time the tree's mesh
// renderer is about to draw, it hands the current wind, in the tree's own
// space, to the tree shaders as "_Wind".
#pragma once

#include "runtime/scene/gameobject/Component.h"

enum : ClassID
{
    kClassTree = 193,
};

class Tree : public Qorta::Component
{
public:
    enum : ClassID
    {
        kClassID = kClassTree
    };

    Tree(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassID; }
    uint32_t MessageInterestMask() override { return 16; } // asks for "OnWillRenderObject"
    static const char* GetClassStringStatic() { return "Tree"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(Tree)

    void OnWillRenderObject();
};

void RegisterClass_Tree();

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
}
