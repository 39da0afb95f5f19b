// Scripts drive cloth: every call registered once, vertices of a cloth
// without a mesh as an empty array, the coefficient count check that keeps
// the old values, and the bool word.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/PhysicsBindingsFixture.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/SkinnedCloth.h"
#include "runtime/scene/gameobject/AddComponent.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{
class ClothBindingsTest : public PhysicsBindingsTest
{
protected:
    // The cast is unchecked, so T must be the class that classID names. A new game object is made
    // on each call, so components never share one.
    template<class T>
    T* AddTo(const char* name, ClassID classID)
    {
        Qorta::GameObject* gameObject = NewObject(name, true);
        return static_cast<T*>(AddComponentByClassID(*gameObject, classID, nullptr, nullptr));
    }
};
} // namespace

TEST_F(ClothBindingsTest, EveryClothCallIsRegisteredOnce)
{
    std::set<std::string> names;
    std::map<std::string, int> perClass;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        const std::string name = row.name;
        // Searching backwards from position 0 can match at the start only, which makes this a
        // prefix test. The colons keep the kinds apart: Cloth does not count a ClothRenderer call,
        // and SkinnedCloth does not count as Cloth.
        for (const char* kind : {"Cloth", "InteractiveCloth", "SkinnedCloth", "ClothRenderer"})
            if (name.rfind(std::string("QortaEngine.") + kind + "::", 0) == 0)
                ++perClass[kind];
    }
    // A class without any rows reads as 0 from the map, so it fails the count instead of raising
    // an error.
    EXPECT_EQ(perClass["Cloth"], 20);
    EXPECT_EQ(perClass["InteractiveCloth"], 20);
    EXPECT_EQ(perClass["SkinnedCloth"], 7);
    EXPECT_EQ(perClass["ClothRenderer"], 2);
}

TEST_F(ClothBindingsTest, AClothWithoutVerticesGivesAnEmptyArrayAndBoolsAreNormalised)
{
    // No mesh is assigned, so there are no vertices to return. The getters are those of the Cloth
    // base class, called on a derived component.
    InteractiveCloth* cloth = AddTo<InteractiveCloth>("flag", kClassInteractiveCloth);
    MonoObject* self = GetOrCreateManagedWrapper(cloth);
    typedef MonoArray* (*ArrayGet)(MonoObject*);
    for (const char* name : {"QortaEngine.Cloth::get_vertices", "QortaEngine.Cloth::get_normals"})
    {
        ArrayGet get = reinterpret_cast<ArrayGet>(Row(name));
        ASSERT_NE(get, nullptr) << name;
        MonoArray* array = get(self);
        // The result must be an array of length 0 and not null, so that a script can loop over it
        // without a check.
        ASSERT_NE(array, nullptr) << name;
        EXPECT_EQ(ScriptArrayLength(array), 0) << name;
    }
    typedef void (*BoolSet)(MonoObject*, MonoBoolean);
    typedef MonoBoolean (*BoolGet)(MonoObject*);
    BoolSet set = reinterpret_cast<BoolSet>(Row("QortaEngine.Cloth::set_selfCollision"));
    BoolGet get = reinterpret_cast<BoolGet>(Row("QortaEngine.Cloth::get_selfCollision"));
    ASSERT_TRUE(set && get);
    set(self, 9);
    EXPECT_EQ(get(self), 1);
    EXPECT_TRUE(cloth->GetSelfCollision());
    // Script ranges are the component's: a negative friction is stored as 0.
    typedef void (*FloatSet)(MonoObject*, float);
    FloatSet friction = reinterpret_cast<FloatSet>(Row("QortaEngine.InteractiveCloth::set_friction"));
    ASSERT_NE(friction, nullptr);
    // The captured log is not examined; what counts is the stored value.
    LogCapture log;
    friction(self, -3);
    EXPECT_EQ(cloth->GetFriction(), 0.0f);
}

TEST_F(ClothBindingsTest, CoefficientsOfAnotherCountAreRefusedAndTheOldOnesKept)
{
    SkinnedCloth* cloth = AddTo<SkinnedCloth>("cape", kClassSkinnedCloth);
    // Four simulation vertices' worth of records (no renderer needed here).
    cloth->m_SimulationVertexCount = 4;
    // Sizes the coefficient records to the vertex count set by hand above, which the setter's
    // count check is then tested against.
    cloth->ApplyCoefficients();
    ASSERT_EQ(cloth->GetCoefficients().size(), 4u);
    MonoObject* self = GetOrCreateManagedWrapper(cloth);
    typedef MonoArray* (*ArrayGet)(MonoObject*);
    typedef void (*ArraySet)(MonoObject*, MonoArray*);
    ArrayGet get = reinterpret_cast<ArrayGet>(Row("QortaEngine.SkinnedCloth::get_coefficients"));
    ArraySet set = reinterpret_cast<ArraySet>(Row("QortaEngine.SkinnedCloth::set_coefficients"));
    ASSERT_TRUE(get && set);
    MonoArray* read = get(self);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(ScriptArrayLength(read), 4);
    // The managed elements are read in place as the native struct, so both must share one 16-byte
    // layout. The pointer leads into the array itself, so a later write through records changes
    // read.
    auto* records = static_cast<ClothConstrainCoefficients*>(ScriptArrayElementAddress(read, 0, 16));
    // The last record is checked because a wrong element size would show there first. Its 0.05 is
    // also the old value that the refused sets must leave alone.
    EXPECT_FLOAT_EQ(records[3].maxDistance, 0.05f);
    EXPECT_FLOAT_EQ(records[3].collisionSphereRadius, 0.5f);

    // Three records (one short) and null: the message, nothing changed.
    MonoArray* shorter = ScriptArrayNew(FindScriptClassByName("QortaEngine.dll", "QortaEngine", "ClothSkinningCoefficient"), 16, 3);
    // 1.0 differs from the 0.05 already held, so even a partial copy of the short array would be
    // noticed.
    for (int i = 0; i < 3; ++i)
        static_cast<ClothConstrainCoefficients*>(ScriptArrayElementAddress(shorter, i, 16))->maxDistance = 1.0f;
    // The cast gives both list entries the same type, without which the braced list would not
    // compile.
    for (MonoArray* wrong : {shorter, (MonoArray*)nullptr})
    {
        // A new capture for each pass, so the message from the short array cannot satisfy the
        // check for null.
        LogCapture log;
        set(self, wrong);
        const std::vector<std::string> messages = log.Messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
            return m.find(kClothCoefficientCountMismatch) != std::string::npos;
        }));
        EXPECT_FLOAT_EQ(cloth->GetCoefficients()[0].maxDistance, 0.05f);
    }
    // Four records are taken.
    records[2].maxDistance = 0.3f;
    set(self, read);
    // The 0.3 was written into the array the getter returned, whose four records match the vertex
    // count, so this set is accepted.
    EXPECT_FLOAT_EQ(cloth->GetCoefficients()[2].maxDistance, 0.3f);
}
