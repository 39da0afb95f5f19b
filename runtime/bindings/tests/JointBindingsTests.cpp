// Scripts configure the 3D joints: every joint call registered once, the
// managed JointMotor's free-spin word, a hinge call on a spring joint, and
// the records copied to and from scripts.
#include "platform/physics/PhysicsKit.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/bindings/tests/PhysicsBindingsFixture.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace
{
// Exercises the joint bindings by two routes: raw row pointers called with native records, and
// JointProbe, a managed class that runs an operation picked by name and answers in text. NewJoint
// puts each joint on a new object of its own, after a rigidbody. The tests compare what scripts
// read and write with the native joint, and for the break force with the physics kit's joint
// behind it.
class JointBindingsTest : public PhysicsBindingsTest
{
protected:
    // The rigidbody is added first, so the object already has one when the joint arrives. The cast
    // is unchecked: T must be the class that classID names.
    template<class T> T* NewJoint(ClassID classID)
    {
        Qorta::GameObject* gameObject = NewObject("joint", true);
        AddComponentByClassID(*gameObject, kClassRigidbody, nullptr, nullptr);
        return static_cast<T*>(AddComponentByClassID(*gameObject, classID, nullptr, nullptr));
    }
    std::string Run(const char* operation, Object* self, float x = 0)
    {
        return RunProbe("JointProbe", operation, self, x);
    }
};
} // namespace

TEST_F(JointBindingsTest, EveryJointCallIsRegisteredOnce)
{
    std::set<std::string> names;
    int rows = 0;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        // Checked for every row in the table, so a duplicate outside the joint classes fails here
        // too.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Each prefix runs from the namespace to the "::", so a row matches at most one:
        // "QortaEngine.Joint::" does not match a HingeJoint call, and no row is counted twice.
        for (const char* prefix : {"QortaEngine.Joint::", "QortaEngine.HingeJoint::", "QortaEngine.SpringJoint::",
                                   "QortaEngine.CharacterJoint::", "QortaEngine.ConfigurableJoint::",
                                   "QortaEngine.ConstantForce::"})
            rows += std::strncmp(row.name, prefix, std::strlen(prefix)) == 0;
    }
    // An exact count, so adding or removing a call of one of these six classes means changing the
    // number.
    EXPECT_EQ(rows, 118);
}

// The third word's low half is a signed 16-bit flag: 1 with a high half of
// 1 is 1, 0xFFFF is -1; the getter writes the low half only.
TEST_F(JointBindingsTest, TheMotorsFreeSpinIsTheLowHalfOfItsWord)
{
    HingeJoint* hinge = NewJoint<HingeJoint>(kClassHingeJoint);
    typedef void (*MotorCall)(MonoObject*, JointMotor*);
    MotorCall set = reinterpret_cast<MotorCall>(Row("QortaEngine.HingeJoint::INTERNAL_set_motor"));
    MotorCall get = reinterpret_cast<MotorCall>(Row("QortaEngine.HingeJoint::INTERNAL_get_motor"));
    ASSERT_TRUE(set && get);
    MonoObject* wrapper = GetOrCreateManagedWrapper(hinge);
    // The last case sets bits in the high half only and must read as 0, which shows that the
    // setter ignores that half.
    const struct
    {
        uint32_t word;
        int freeSpin;
    } cases[] = {{0x00010001u, 1}, {0x0000FFFFu, -1}, {0x12340000u, 0}};
    for (const auto& c : cases)
    {
        JointMotor motor{90.0f, 4.0f, 0};
        std::memcpy(&motor.freeSpin, &c.word, 4);
        set(wrapper, &motor);
        EXPECT_EQ(hinge->GetMotor().freeSpin, c.freeSpin) << c.word;
        EXPECT_EQ(hinge->GetMotor().targetVelocity, 90.0f);
        JointMotor back{0, 0, 0};
        // A mark in the high half, there to show whether the getter leaves the caller's bits
        // alone.
        const uint32_t caller = 0xABCD0000u;
        std::memcpy(&back.freeSpin, &caller, 4);
        get(wrapper, &back);
        uint32_t word;
        std::memcpy(&word, &back.freeSpin, 4);
        // For -1 the cast gives 0xFFFF, so the expected word is 0xABCDFFFF. Without the cast, sign
        // extension would fill the high half and hide the caller's mark.
        EXPECT_EQ(word, 0xABCD0000u | (uint16_t)c.freeSpin) << c.word;
    }
}

TEST_F(JointBindingsTest, ScriptsSeeTheJointsThroughTheirClasses)
{
    HingeJoint* hinge = NewJoint<HingeJoint>(kClassHingeJoint);
    SpringJoint* spring = NewJoint<SpringJoint>(kClassSpringJoint);
    CharacterJoint* character = NewJoint<CharacterJoint>(kClassCharacterJoint);
    ConfigurableJoint* configurable = NewJoint<ConfigurableJoint>(kClassConfigurableJoint);
    // Set natively before any script runs. The "limits min" case then changes only the minimum to
    // -10 and must still read 40 and 0.5 from here.
    JointLimits limits;
    limits.max = 40;
    limits.minBounce = 0.5f;
    limits.minHardness = 0.75f;
    hinge->SetLimits(limits);
    // The rows share the joints and run in order, and the checks after the loop read the state
    // they leave behind.
    const struct
    {
        const char* operation;
        Object* self;
        float x;
        const char* expected;
    } cases[] = {
        {"hinge angle", hinge, 0, "0"},
        {"breakForce=", spring, 12.5f, "12.5"},
        {"breakForce=inf", hinge, 0, "Infinity"},
        {"connectedBody=null", hinge, 0, "True"},
        {"limits min", hinge, -10, "-10 40 0.5"},
        {"motor copy", hinge, 77, "0"},
        {"motor freeSpin", hinge, 0, "False True 3"},
        {"bouncyness", character, 0, "0.25 0.75 0.75"},
        {"xMotion=", configurable, 0, "0"},
        {"spring=", spring, 9, "9 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.operation, c.self, c.x), c.expected) << c.operation;
    EXPECT_EQ(hinge->GetLimits().minHardness, 0.75f) << "the hardness goes to and from scripts unchanged";
    EXPECT_EQ(hinge->GetKitJoint() != nullptr, true);
    float force = 0, torque = 0;
    hinge->GetKitJoint()->getBreakable(force, torque);
    // Scripts read the hinge's break force as Infinity, while the kit's joint holds the largest
    // finite float.
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(configurable->m_XMotion, 0);
}
