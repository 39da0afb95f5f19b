// The shared benchmark set-up: scene classes and stored transform scenes.
#include "bench/support/BenchScene.h"

#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdio>
#include <vector>

namespace
{
// The value's four bytes as they lie in memory, in the machine's own byte order.
std::string Word(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
// Eight bytes: file index 0, then the local ID cut to 32 bits.
std::string Reference(int64_t localID) { return Word(0) + Word((uint32_t)localID); }

// Has to agree with FatherOf, since the scene stores each link from both ends. Three nodes as
// kChain give {1}, {2} and {}; as kOneParent they give {1, 2}, {} and {}.
std::vector<int> ChildrenOf(int node, int nodes, StoredSceneShape shape)
{
    std::vector<int> children;
    if (shape == StoredSceneShape::kChain && node + 1 < nodes)
        children.push_back(node + 1);
    if (shape == StoredSceneShape::kOneParent && node == 0)
        for (int child = 1; child < nodes; ++child)
            children.push_back(child);
    return children;
}

// -1 stands for a root, which the scene writer turns into a reference to local ID 0.
int FatherOf(int node, StoredSceneShape shape)
{
    if (node == 0 || shape == StoredSceneShape::kRoots)
        return -1;
    return shape == StoredSceneShape::kChain ? node - 1 : 0;
}
} // namespace

void RegisterSceneClasses()
{
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
}

std::string StoredTransformScene(int nodes, StoredSceneShape shape)
{
    SerializedFileWriter writer;
    for (int node = 0; node < nodes; ++node)
    {
        // Its one component (the transform), layer, name "N", tag and active flag.
        std::string gameObject = Word(1) + Word(kClassTransform) + Reference(2 * node + 2) + Word(0) + Word(1) + "N" +
                                 std::string(3, '\0') + std::string("\0\0\1", 3);
        // Node 0 takes IDs 1 and 2 and node 1 takes 3 and 4, so no object has ID 0, which is left
        // to mean no father.
        writer.AddObjectBytes(2 * node + 1, kClassGameObject, gameObject);
        // Owner, local rotation, position and scale, children and father.
        std::string transform = Reference(2 * node + 1);
        // Rotation (0, 0, 0, 1) is the identity, position is (1, 0, 0) and scale is (1, 1, 1).
        for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
            transform.append(reinterpret_cast<const char*>(&value), 4);
        std::vector<int> children = ChildrenOf(node, nodes, shape);
        transform += Word((uint32_t)children.size());
        for (int child : children)
            transform += Reference(2 * child + 2);
        int father = FatherOf(node, shape);
        transform += father >= 0 ? Reference(2 * father + 2) : Reference(0);
        writer.AddObjectBytes(2 * node + 2, kClassTransform, transform);
    }
    return writer.Build();
}

void WriteBenchFile(const std::string& path, const std::string& bytes)
{
    // A file that can't be opened is reported on stderr only; the caller gets no sign of it.
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        perror(path.c_str());
        return;
    }
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// The tables are built last, over classes already registered and initialised, so a program's own
// classes have to be queued before this call.
void FinishBenchClassSetUp()
{
    RegisterAllClasses();
    InitializeAllClasses();
    CreateMessageHandlerTable();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
}

Qorta::GameObject* NewBenchGameObject(const char* name)
{
    Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    // The name and the Transform are set after the defaults, so the reset can't undo them.
    object->ResetToDefaults();
    object->SetObjectName(name);
    AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
    return object;
}
