// Internal calls of the managed joints: the Joint base on every kind, then
// the hinge, spring, character and configurable joints. Each call looks its
// object up with the throwing lookup of its class (NullReferenceException for
// a null, destroyed or differently classed object), so a hinge call on a
// spring joint raises. Records travel by address, whole; the managed
// JointMotor's free-spin flag is a signed 16-bit number in the low half of
// its third word.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdint>
#include <cstring>

namespace
{
// The shared lookup takes a wrapper's cached pointer without a class test;
// a joint call tests the class itself, so that a hinge call made on a spring
// joint raises instead of treating the spring as a hinge.
template<class T> T* Checked(MonoObject* self, ClassID classID)
{
    // Kept as a plain Object for now, because the conversion to T is valid only once the class
    // test below has passed.
    Object* object = ScriptingObjectToObjectOfClass(self, classID);
    // The null test comes first, since IsDerivedFrom is called through the pointer. The class test
    // accepts subclasses: a hinge passes for kClassJoint and for kClassHingeJoint, while a spring
    // joint passes for kClassJoint and fails for kClassHingeJoint. After a raise the caller
    // receives nullptr, which it must take as "exception pending, do nothing more".
    if (object == nullptr || !object->IsDerivedFrom(classID))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowEmptyNullReferenceException(), nullptr);
    // static_cast checks nothing at run time, so its soundness rests on the test above and on T
    // being the C++ type that belongs to classID.
    return static_cast<T*>(object);
}
// Serves the calls that exist on every joint, so any class derived from Joint is accepted here,
// whichever kind the script holds.
Joint* JointSelf(MonoObject* self) { return Checked<Joint>(self, kClassJoint); }
// The template argument and the class ID must name the same class; nothing in Checked compares the
// two. These one-line helpers keep each pair in one place so that the calls below cannot mix them
// up.
HingeJoint* HingeSelf(MonoObject* self) { return Checked<HingeJoint>(self, kClassHingeJoint); }
SpringJoint* SpringSelf(MonoObject* self) { return Checked<SpringJoint>(self, kClassSpringJoint); }
CharacterJoint* CharacterSelf(MonoObject* self) { return Checked<CharacterJoint>(self, kClassCharacterJoint); }
// Character and configurable joints have separate helpers, so calls with equal names on the two
// classes, such as get_targetRotation, still raise when made on the other kind.
ConfigurableJoint* ConfigurableSelf(MonoObject* self) { return Checked<ConfigurableJoint>(self, kClassConfigurableJoint); }

// Returns a managed null in two cases: the lookup of self raised, or the joint has no connected
// body. Only the first leaves an exception behind.
MonoObject* Joint_get_connectedBody(MonoObject* self)
{
    Joint* joint = JointSelf(self);
    Rigidbody* body = joint != nullptr ? joint->GetConnectedBody() : nullptr;
    // The wrapper is requested only for a body that exists. A body that already has a managed
    // object gives that object back, so scripts can compare the result with a reference they hold.
    return body != nullptr ? GetOrCreateManagedWrapper(body) : nullptr;
}

// Connects the joint to another body, or disconnects it when value yields no Rigidbody. Self is
// resolved first, so a bad joint raises before value is looked at.
void Joint_set_connectedBody(MonoObject* self, MonoObject* value)
{
    Joint* joint = JointSelf(self);
    if (joint == nullptr)
        return;
    // The argument goes through the plain lookup and not through Checked, because null is a legal
    // value here: it means that no body is connected.
    Object* object = ScriptingObjectToObject(value);
    // Null is tested before the class. An object of another class, say a collider, is handled like
    // null: body becomes nullptr and the current connection is replaced by none, without an
    // exception from this line.
    Rigidbody* body = object != nullptr && object->IsDerivedFrom(kClassRigidbody) ? static_cast<Rigidbody*>(object) : nullptr;
    // The joint takes its body as a PPtr, so the raw pointer is wrapped, a null one included.
    joint->SetConnectedBody(PPtr<Rigidbody>(body));
}

// The motor's third word: the joint's 32-bit flag, of which scripts see the
// low half; the getter leaves the caller's upper half as it was.
void HingeJoint_get_motor(MonoObject* self, JointMotor* value)
{
    HingeJoint* hinge = HingeSelf(self);
    if (hinge == nullptr)
        return;
    // Bound by reference, so the joint's motor is read in place; the fields are then copied one by
    // one.
    const JointMotor& motor = hinge->GetMotor();
    // The fields are written singly and not by one struct assignment, because an assignment would
    // also overwrite the upper half of the caller's third word.
    value->targetVelocity = motor.targetVelocity;
    value->force = motor.force;
    // The narrowing keeps the low 16 bits: a stored 1 gives 1 and a stored -1 gives -1, but a
    // stored 65536 (0x00010000) gives 0, since its set bit lies in the upper half.
    const int16_t spin = (int16_t)motor.freeSpin;
    // Writes two of the word's four bytes. On the little-endian iOS processors the word's address
    // is that of its low half, so bytes 0 and 1 change and bytes 2 and 3 stay as the caller had
    // them.
    std::memcpy(&value->freeSpin, &spin, sizeof(spin));
}

// Counterpart of the getter: it reads the same two bytes of the third word, so what the caller has
// in the upper half never reaches the joint.
void HingeJoint_set_motor(MonoObject* self, const JointMotor* value)
{
    HingeJoint* hinge = HingeSelf(self);
    if (hinge == nullptr)
        return;
    int16_t spin;
    // Copying sizeof(spin) bytes, two of them, from the word's address picks its low half on a
    // little-endian processor. Reading the whole int would let stray upper bits turn a false flag
    // into a nonzero one: 0x7F000000 has a low half of 0, and so counts as off here.
    std::memcpy(&spin, &value->freeSpin, sizeof(spin));
    // A new motor is built with the flag widened back to 32 bits, sign included: a low half of
    // 0x0001 is stored as 1, and 0xFFFF as -1 (0xFFFFFFFF). Both come back unchanged through the
    // getter.
    hinge->SetMotor(JointMotor{value->targetVelocity, value->force, (int)spin});
}

// Vectors return through an out pointer, not as the function's result. When the lookup raises, the
// caller's vector is left as it was; the other record getters below behave the same way.
void Joint_get_axis(MonoObject* self, Vector3f* value)
{
    if (Joint* j = JointSelf(self))
        *value = j->GetAxis();
}

// Hands the vector on as it came. No length test or normalising takes place at this level, so a
// zero or unnormalised axis reaches SetAxis unchanged.
void Joint_set_axis(MonoObject* self, const Vector3f* value)
{
    if (Joint* j = JointSelf(self))
        j->SetAxis(*value);
}

// Same out-pointer pattern as the axis. Since JointSelf does the lookup, a script may ask this of
// a joint of any kind.
void Joint_get_anchor(MonoObject* self, Vector3f* value)
{
    if (Joint* j = JointSelf(self))
        *value = j->GetAnchor();
}

void Joint_set_anchor(MonoObject* self, const Vector3f* value)
{
    if (Joint* j = JointSelf(self))
        j->SetAnchor(*value);
}

// The anchor on the connected side has its own pair of calls and does not travel together with the
// joint's own anchor.
void Joint_get_connectedAnchor(MonoObject* self, Vector3f* value)
{
    if (Joint* j = JointSelf(self))
        *value = j->GetConnectedAnchor();
}

// Passes the point only. The automatic configuration flag is neither read nor changed by this
// function; it has its own setter below.
void Joint_set_connectedAnchor(MonoObject* self, const Vector3f* value)
{
    if (Joint* j = JointSelf(self))
        j->SetConnectedAnchor(*value);
}

// Flags travel as MonoBoolean, a one-byte number, and not as a C++ bool, so the result is
// converted explicitly.
MonoBoolean Joint_get_autoConfigureConnectedAnchor(MonoObject* self)
{
    Joint* j = JointSelf(self);
    // The zero is a filler for the return value after the lookup has raised; the script sees the
    // exception and not a false.
    return j != nullptr ? (MonoBoolean)(j->GetAutoConfigureConnectedAnchor()) : (MonoBoolean)0;
}

void Joint_set_autoConfigureConnectedAnchor(MonoObject* self, MonoBoolean value)
{
    // Comparing with zero turns any nonzero byte into true: both 1 and 2 switch the flag on.
    if (Joint* j = JointSelf(self))
        j->SetAutoConfigureConnectedAnchor(value != 0);
}

// Numbers are returned by value. A joint with a break force of 0 and a failed lookup give the same
// 0, and only the raised exception tells them apart.
float Joint_get_breakForce(MonoObject* self)
{
    Joint* j = JointSelf(self);
    return j != nullptr ? (float)(j->GetBreakForce()) : (float)0;
}

// No range is imposed here: zero, negative, infinite and NaN values all go to SetBreakForce as
// they came. A limit on the value has to be sought in the joint, not in the binding.
void Joint_set_breakForce(MonoObject* self, float value)
{
    if (Joint* j = JointSelf(self))
        j->SetBreakForce(value);
}

float Joint_get_breakTorque(MonoObject* self)
{
    Joint* j = JointSelf(self);
    return j != nullptr ? (float)(j->GetBreakTorque()) : (float)0;
}

// Torque and force thresholds are set by separate calls; changing one passes nothing about the
// other.
void Joint_set_breakTorque(MonoObject* self, float value)
{
    if (Joint* j = JointSelf(self))
        j->SetBreakTorque(value);
}

MonoBoolean Joint_get_enableCollision(MonoObject* self)
{
    Joint* j = JointSelf(self);
    return j != nullptr ? (MonoBoolean)(j->GetEnableCollision()) : (MonoBoolean)0;
}

// Only the flag is handed over, normalised to a bool; a null or destroyed joint raises in
// JointSelf before SetEnableCollision could be reached.
void Joint_set_enableCollision(MonoObject* self, MonoBoolean value)
{
    if (Joint* j = JointSelf(self))
        j->SetEnableCollision(value != 0);
}

// Unlike the motor, the limits are copied as one whole struct, so JointLimits must have the same
// fields, order and size as the managed struct whose address arrives here. A field added on one
// side only would make this write run past the caller's record or shift its values.
void HingeJoint_get_limits(MonoObject* self, JointLimits* value)
{
    if (HingeJoint* j = HingeSelf(self))
        *value = j->GetLimits();
}

// The whole record is replaced. A script that wants to change one bound has to read the limits,
// alter the copy and set it again.
void HingeJoint_set_limits(MonoObject* self, const JointLimits* value)
{
    if (HingeJoint* j = HingeSelf(self))
        j->SetLimits(*value);
}

// The hinge's spring is a JointSpring record, whereas the spring joint's property of the same name
// is a single float; the two must not be exchanged in the row table.
void HingeJoint_get_spring(MonoObject* self, JointSpring* value)
{
    if (HingeJoint* j = HingeSelf(self))
        *value = j->GetSpring();
}

// Reads the full JointSpring from the caller's address, so the same layout rule holds as for the
// limits.
void HingeJoint_set_spring(MonoObject* self, const JointSpring* value)
{
    if (HingeJoint* j = HingeSelf(self))
        j->SetSpring(*value);
}

// The switch is separate from the motor record: this reads whether the motor is in use, and
// get_motor reads its settings.
MonoBoolean HingeJoint_get_useMotor(MonoObject* self)
{
    HingeJoint* j = HingeSelf(self);
    return j != nullptr ? (MonoBoolean)(j->GetUseMotor()) : (MonoBoolean)0;
}

// Passes the switch alone. The motor's velocity, force and free-spin flag are not arguments here
// and go through set_motor.
void HingeJoint_set_useMotor(MonoObject* self, MonoBoolean value)
{
    if (HingeJoint* j = HingeSelf(self))
        j->SetUseMotor(value != 0);
}

MonoBoolean HingeJoint_get_useLimits(MonoObject* self)
{
    HingeJoint* j = HingeSelf(self);
    return j != nullptr ? (MonoBoolean)(j->GetUseLimits()) : (MonoBoolean)0;
}

// As with the motor, the limits record and the switch for it are two calls, so a script may
// prepare the limits first and turn them on afterwards.
void HingeJoint_set_useLimits(MonoObject* self, MonoBoolean value)
{
    if (HingeJoint* j = HingeSelf(self))
        j->SetUseLimits(value != 0);
}

MonoBoolean HingeJoint_get_useSpring(MonoObject* self)
{
    HingeJoint* j = HingeSelf(self);
    return j != nullptr ? (MonoBoolean)(j->GetUseSpring()) : (MonoBoolean)0;
}

// Third of the hinge's switches, paired with the JointSpring record in the same way.
void HingeJoint_set_useSpring(MonoObject* self, MonoBoolean value)
{
    if (HingeJoint* j = HingeSelf(self))
        j->SetUseSpring(value != 0);
}

// Measured state, not a setting: the table has a getter row for it and no setter, and the same
// goes for the angle.
float HingeJoint_get_velocity(MonoObject* self)
{
    HingeJoint* j = HingeSelf(self);
    return j != nullptr ? (float)(j->GetVelocity()) : (float)0;
}

// The value comes straight from GetAngle, with no change of unit or wrapping here. The 0 after a
// failed lookup is a filler, not an angle.
float HingeJoint_get_angle(MonoObject* self)
{
    HingeJoint* j = HingeSelf(self);
    return j != nullptr ? (float)(j->GetAngle()) : (float)0;
}

// A plain float, so it is returned by value and its row has no INTERNAL_ prefix, unlike the
// hinge's spring record. Called on a hinge, SpringSelf raises, and the hinge's record is never
// misread as a float.
float SpringJoint_get_spring(MonoObject* self)
{
    SpringJoint* j = SpringSelf(self);
    return j != nullptr ? (float)(j->GetSpring()) : (float)0;
}

// Sets the single number through the joint's own setter; the damper is a separate property here,
// not a part of the same record.
void SpringJoint_set_spring(MonoObject* self, float value)
{
    if (SpringJoint* j = SpringSelf(self))
        j->SetSpring(value);
}

float SpringJoint_get_damper(MonoObject* self)
{
    SpringJoint* j = SpringSelf(self);
    return j != nullptr ? (float)(j->GetDamper()) : (float)0;
}

void SpringJoint_set_damper(MonoObject* self, float value)
{
    if (SpringJoint* j = SpringSelf(self))
        j->SetDamper(value);
}

// Minimum and maximum distance are independent properties with one call each; neither getter
// consults the other.
float SpringJoint_get_minDistance(MonoObject* self)
{
    SpringJoint* j = SpringSelf(self);
    return j != nullptr ? (float)(j->GetMinDistance()) : (float)0;
}

// The new value is not compared with the maximum here. A script that moves both bounds makes two
// calls, and between them the joint holds one new and one old bound, for example a minimum of 5
// beside a maximum still at 3.
void SpringJoint_set_minDistance(MonoObject* self, float value)
{
    if (SpringJoint* j = SpringSelf(self))
        j->SetMinDistance(value);
}

float SpringJoint_get_maxDistance(MonoObject* self)
{
    SpringJoint* j = SpringSelf(self);
    return j != nullptr ? (float)(j->GetMaxDistance()) : (float)0;
}

// The mirror of the minimum's setter; the value is passed on without a comparison with the
// minimum.
void SpringJoint_set_maxDistance(MonoObject* self, float value)
{
    if (SpringJoint* j = SpringSelf(self))
        j->SetMaxDistance(value);
}

// From here on the lookup is for character joints, so the calls raise on a configurable joint even
// where both classes have a property of the same name.
void CharacterJoint_get_swingAxis(MonoObject* self, Vector3f* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        *value = j->GetSwingAxis();
}

// The axis is forwarded as given; as with the base axis, normalising is not done in the binding.
void CharacterJoint_set_swingAxis(MonoObject* self, const Vector3f* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        j->SetSwingAxis(*value);
}

// SoftJointLimit is copied whole, so its layout must agree with the managed struct. The low and
// the high twist limit are two records of this one type, which the compiler cannot tell apart if
// they are swapped.
void CharacterJoint_get_lowTwistLimit(MonoObject* self, SoftJointLimit* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        *value = j->GetLowTwistLimit();
}

void CharacterJoint_set_lowTwistLimit(MonoObject* self, const SoftJointLimit* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        j->SetLowTwistLimit(*value);
}

void CharacterJoint_get_highTwistLimit(MonoObject* self, SoftJointLimit* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        *value = j->GetHighTwistLimit();
}

// Replaces the high limit only. The low one is not read, so the order of the two is not examined
// in this call.
void CharacterJoint_set_highTwistLimit(MonoObject* self, const SoftJointLimit* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        j->SetHighTwistLimit(*value);
}

// The swing limits are numbered, one record each, and share the SoftJointLimit type with the twist
// limits; the function name and its row are all that keeps them apart.
void CharacterJoint_get_swing1Limit(MonoObject* self, SoftJointLimit* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        *value = j->GetSwing1Limit();
}

void CharacterJoint_set_swing1Limit(MonoObject* self, const SoftJointLimit* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        j->SetSwing1Limit(*value);
}

void CharacterJoint_get_swing2Limit(MonoObject* self, SoftJointLimit* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        *value = j->GetSwing2Limit();
}

// Takes the complete record, so a script changes one field by reading the limit, editing its copy
// and writing it back.
void CharacterJoint_set_swing2Limit(MonoObject* self, const SoftJointLimit* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        j->SetSwing2Limit(*value);
}

// Returns all four components of the quaternion through the caller's address; after a raise they
// keep their former values.
void CharacterJoint_get_targetRotation(MonoObject* self, Quaternionf* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        *value = j->GetTargetRotation();
}

// The quaternion is neither normalised nor tested here, so an all-zero one from an uninitialised
// managed struct arrives at SetTargetRotation as it is.
void CharacterJoint_set_targetRotation(MonoObject* self, const Quaternionf* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        j->SetTargetRotation(*value);
}

void CharacterJoint_get_targetAngularVelocity(MonoObject* self, Vector3f* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        *value = j->GetTargetAngularVelocity();
}

// Forwarded through the joint's setter without a change of unit or space.
void CharacterJoint_set_targetAngularVelocity(MonoObject* self, const Vector3f* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        j->SetTargetAngularVelocity(*value);
}

void CharacterJoint_get_rotationDrive(MonoObject* self, JointDrive* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        *value = j->GetRotationDrive();
}

// One JointDrive covers the character joint's rotation, where the configurable joint below has
// separate records for X, for YZ and for slerp.
void CharacterJoint_set_rotationDrive(MonoObject* self, const JointDrive* value)
{
    if (CharacterJoint* j = CharacterSelf(self))
        j->SetRotationDrive(*value);
}

// The first configurable-joint call still uses an accessor method; most getters after it read the
// joint's member fields directly.
void ConfigurableJoint_get_secondaryAxis(MonoObject* self, Vector3f* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->GetSecondaryAxis();
}

// Goes through a dedicated setter and not through SetValue. Target position, target rotation, both
// target velocities and the two flags at the end do the same; a new property should follow the
// form its joint method offers.
void ConfigurableJoint_set_secondaryAxis(MonoObject* self, const Vector3f* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetSecondaryAxis(*value);
}

// Modes cross the boundary as plain ints, so the managed enum's numbers must match the numbers the
// joint stores. The 0 after a failed lookup is also a valid int, so only the exception marks the
// failure.
int ConfigurableJoint_get_xMotion(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (int)(j->m_XMotion) : (int)0;
}

void ConfigurableJoint_set_xMotion(MonoObject* self, int value)
{
    // The member itself is handed to SetValue together with the new value, so the write is left to
    // the joint and is not a bare assignment here. Assigning the field directly would bypass
    // whatever SetValue does around a change. The mode number is not checked in this function.
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_XMotion, (int)value);
}

int ConfigurableJoint_get_yMotion(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (int)(j->m_YMotion) : (int)0;
}

// Each axis has its own member and call. When copying one of these functions, the member in the
// getter and the one in the setter must both be changed, since all the modes are ints and a
// mismatch compiles.
void ConfigurableJoint_set_yMotion(MonoObject* self, int value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_YMotion, (int)value);
}

int ConfigurableJoint_get_zMotion(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (int)(j->m_ZMotion) : (int)0;
}

void ConfigurableJoint_set_zMotion(MonoObject* self, int value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_ZMotion, (int)value);
}

// The rotational modes are stored apart from the three linear ones, so get_xMotion and
// get_angularXMotion can give different answers for the same axis.
int ConfigurableJoint_get_angularXMotion(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (int)(j->m_AngularXMotion) : (int)0;
}

void ConfigurableJoint_set_angularXMotion(MonoObject* self, int value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_AngularXMotion, (int)value);
}

int ConfigurableJoint_get_angularYMotion(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (int)(j->m_AngularYMotion) : (int)0;
}

// Sets rotation about Y only; Z keeps its own mode, although the two axes share one drive record
// further down.
void ConfigurableJoint_set_angularYMotion(MonoObject* self, int value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_AngularYMotion, (int)value);
}

int ConfigurableJoint_get_angularZMotion(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (int)(j->m_AngularZMotion) : (int)0;
}

void ConfigurableJoint_set_angularZMotion(MonoObject* self, int value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_AngularZMotion, (int)value);
}

// Copies the member itself into the caller's record, with no accessor in between. One linear limit
// serves the joint; there is no record per linear axis.
void ConfigurableJoint_get_linearLimit(MonoObject* self, SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_LinearLimit;
}

void ConfigurableJoint_set_linearLimit(MonoObject* self, const SoftJointLimit* value)
{
    // SetValue is used with a whole SoftJointLimit here and with an int for the modes, so it
    // accepts members of different types. The member and the value have to be of the same kind.
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_LinearLimit, *value);
}

// X is the one rotational axis with separate low and high records; Y and Z have a single limit
// each.
void ConfigurableJoint_get_lowAngularXLimit(MonoObject* self, SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_LowAngularXLimit;
}

void ConfigurableJoint_set_lowAngularXLimit(MonoObject* self, const SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_LowAngularXLimit, *value);
}

void ConfigurableJoint_get_highAngularXLimit(MonoObject* self, SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_HighAngularXLimit;
}

// The low limit is not consulted, so raising both bounds takes two independent writes, as with the
// twist limits of the character joint.
void ConfigurableJoint_set_highAngularXLimit(MonoObject* self, const SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_HighAngularXLimit, *value);
}

// A single record stands for the Y axis, so there is no low and high pair to keep in order.
void ConfigurableJoint_get_angularYLimit(MonoObject* self, SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_AngularYLimit;
}

void ConfigurableJoint_set_angularYLimit(MonoObject* self, const SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_AngularYLimit, *value);
}

void ConfigurableJoint_get_angularZLimit(MonoObject* self, SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_AngularZLimit;
}

// The last of the limits; a wrong member name here would silently overwrite another axis, because
// all five limits have the same type.
void ConfigurableJoint_set_angularZLimit(MonoObject* self, const SoftJointLimit* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_AngularZLimit, *value);
}

// The getter reads the field directly while the setter uses a dedicated method, so a search for
// users of the field finds only the reading half of this pair.
void ConfigurableJoint_get_targetPosition(MonoObject* self, Vector3f* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_TargetPosition;
}

void ConfigurableJoint_set_targetPosition(MonoObject* self, const Vector3f* value)
{
    // Calls SetTargetPosition and not SetValue on the member. Replacing it by the generic form to
    // match the neighbours would skip the method the joint has for this property.
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetTargetPosition(*value);
}

void ConfigurableJoint_get_targetVelocity(MonoObject* self, Vector3f* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_TargetVelocity;
}

// The velocity target is independent of the position target: each has its own member and setter,
// and setting one passes nothing about the other.
void ConfigurableJoint_set_targetVelocity(MonoObject* self, const Vector3f* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetTargetVelocity(*value);
}

// Linear drives are stored one per axis as JointDrive records, copied whole like the limits, with
// the same need for equal layouts on both sides.
void ConfigurableJoint_get_xDrive(MonoObject* self, JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_XDrive;
}

void ConfigurableJoint_set_xDrive(MonoObject* self, const JointDrive* value)
{
    // The drive is replaced entirely. To change one of its fields, a script reads the record,
    // edits the copy and sets it back.
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_XDrive, *value);
}

void ConfigurableJoint_get_yDrive(MonoObject* self, JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_YDrive;
}

void ConfigurableJoint_set_yDrive(MonoObject* self, const JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_YDrive, *value);
}

void ConfigurableJoint_get_zDrive(MonoObject* self, JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_ZDrive;
}

// Third of the linear drives. The X and Y records are untouched, so driving all axes alike takes
// three calls.
void ConfigurableJoint_set_zDrive(MonoObject* self, const JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_ZDrive, *value);
}

// Read directly from the member, unlike the character joint's version, which asks an accessor.
void ConfigurableJoint_get_targetRotation(MonoObject* self, Quaternionf* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_TargetRotation;
}

// The quaternion passes through as it came, with no normalising at this level, to the joint's
// dedicated setter.
void ConfigurableJoint_set_targetRotation(MonoObject* self, const Quaternionf* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetTargetRotation(*value);
}

void ConfigurableJoint_get_targetAngularVelocity(MonoObject* self, Vector3f* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_TargetAngularVelocity;
}

// Has its own setter, like the linear target velocity; the drives that act with it are set by the
// separate calls below.
void ConfigurableJoint_set_targetAngularVelocity(MonoObject* self, const Vector3f* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetTargetAngularVelocity(*value);
}

// Tells which way of driving rotation is selected, as a number. The drive records themselves are
// read separately and are available whatever this mode is.
int ConfigurableJoint_get_rotationDriveMode(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (int)(j->m_RotationDriveMode) : (int)0;
}

// Changes the selector only. None of the X, YZ or slerp drives is cleared or copied, so a script
// can switch the mode back and find its earlier records still stored.
void ConfigurableJoint_set_rotationDriveMode(MonoObject* self, int value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_RotationDriveMode, (int)value);
}

// Covers rotation about X alone; Y and Z are served together by the next pair.
void ConfigurableJoint_get_angularXDrive(MonoObject* self, JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_AngularXDrive;
}

void ConfigurableJoint_set_angularXDrive(MonoObject* self, const JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_AngularXDrive, *value);
}

// One record for two axes: a drive set through this pair applies to Y and Z alike, even though
// their motions and limits are kept separately.
void ConfigurableJoint_get_angularYZDrive(MonoObject* self, JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_AngularYZDrive;
}

void ConfigurableJoint_set_angularYZDrive(MonoObject* self, const JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_AngularYZDrive, *value);
}

// Can be read whatever the rotation drive mode is, since the mode is not looked at here.
void ConfigurableJoint_get_slerpDrive(MonoObject* self, JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        *value = j->m_SlerpDrive;
}

// Storing this record does not select it; the mode has its own setter, and the two calls may come
// in either order.
void ConfigurableJoint_set_slerpDrive(MonoObject* self, const JointDrive* value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_SlerpDrive, *value);
}

// Another enum passed as its number; the distance and angle that belong to projection are separate
// floats.
int ConfigurableJoint_get_projectionMode(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (int)(j->m_ProjectionMode) : (int)0;
}

void ConfigurableJoint_set_projectionMode(MonoObject* self, int value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_ProjectionMode, (int)value);
}

float ConfigurableJoint_get_projectionDistance(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (float)(j->m_ProjectionDistance) : (float)0;
}

// The value is stored through SetValue without a range test here, and the projection mode is not
// consulted, so the distance can be set while projection is off.
void ConfigurableJoint_set_projectionDistance(MonoObject* self, float value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_ProjectionDistance, (float)value);
}

float ConfigurableJoint_get_projectionAngle(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (float)(j->m_ProjectionAngle) : (float)0;
}

// Kept separately from the distance: a script that changes both makes two calls.
void ConfigurableJoint_set_projectionAngle(MonoObject* self, float value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetValue(j->m_ProjectionAngle, (float)value);
}

// The member is converted to the one-byte MonoBoolean for the managed side; after a raise the
// result is a 0 that the script does not get to use.
MonoBoolean ConfigurableJoint_get_configuredInWorldSpace(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (MonoBoolean)(j->m_ConfiguredInWorldSpace) : (MonoBoolean)0;
}

// Uses a dedicated setter, unlike the drives and modes before it, after reducing the byte to a
// true bool so that 1 and 255 mean the same.
void ConfigurableJoint_set_configuredInWorldSpace(MonoObject* self, MonoBoolean value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetConfiguredInWorldSpace(value != 0);
}

MonoBoolean ConfigurableJoint_get_swapBodies(MonoObject* self)
{
    ConfigurableJoint* j = ConfigurableSelf(self);
    return j != nullptr ? (MonoBoolean)(j->m_SwapBodies) : (MonoBoolean)0;
}

// Follows the same path as the world-space flag: lookup, conversion to bool, then the joint's own
// method and not SetValue.
void ConfigurableJoint_set_swapBodies(MonoObject* self, MonoBoolean value)
{
    if (ConfigurableJoint* j = ConfigurableSelf(self))
        j->SetSwapBodies(value != 0);
}

const InternalCallRow kJointRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Joint::get_connectedBody", &Joint_get_connectedBody),
    INTERNAL_CALL_ROW("QortaEngine.Joint::set_connectedBody", &Joint_set_connectedBody),
    INTERNAL_CALL_ROW("QortaEngine.Joint::INTERNAL_get_axis", &Joint_get_axis),
    INTERNAL_CALL_ROW("QortaEngine.Joint::INTERNAL_set_axis", &Joint_set_axis),
    INTERNAL_CALL_ROW("QortaEngine.Joint::INTERNAL_get_anchor", &Joint_get_anchor),
    INTERNAL_CALL_ROW("QortaEngine.Joint::INTERNAL_set_anchor", &Joint_set_anchor),
    INTERNAL_CALL_ROW("QortaEngine.Joint::INTERNAL_get_connectedAnchor", &Joint_get_connectedAnchor),
    INTERNAL_CALL_ROW("QortaEngine.Joint::INTERNAL_set_connectedAnchor", &Joint_set_connectedAnchor),
    INTERNAL_CALL_ROW("QortaEngine.Joint::get_autoConfigureConnectedAnchor", &Joint_get_autoConfigureConnectedAnchor),
    INTERNAL_CALL_ROW("QortaEngine.Joint::set_autoConfigureConnectedAnchor", &Joint_set_autoConfigureConnectedAnchor),
    INTERNAL_CALL_ROW("QortaEngine.Joint::get_breakForce", &Joint_get_breakForce),
    INTERNAL_CALL_ROW("QortaEngine.Joint::set_breakForce", &Joint_set_breakForce),
    INTERNAL_CALL_ROW("QortaEngine.Joint::get_breakTorque", &Joint_get_breakTorque),
    INTERNAL_CALL_ROW("QortaEngine.Joint::set_breakTorque", &Joint_set_breakTorque),
    INTERNAL_CALL_ROW("QortaEngine.Joint::get_enableCollision", &Joint_get_enableCollision),
    INTERNAL_CALL_ROW("QortaEngine.Joint::set_enableCollision", &Joint_set_enableCollision),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::INTERNAL_get_motor", &HingeJoint_get_motor),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::INTERNAL_set_motor", &HingeJoint_set_motor),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::INTERNAL_get_limits", &HingeJoint_get_limits),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::INTERNAL_set_limits", &HingeJoint_set_limits),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::INTERNAL_get_spring", &HingeJoint_get_spring),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::INTERNAL_set_spring", &HingeJoint_set_spring),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::get_useMotor", &HingeJoint_get_useMotor),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::set_useMotor", &HingeJoint_set_useMotor),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::get_useLimits", &HingeJoint_get_useLimits),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::set_useLimits", &HingeJoint_set_useLimits),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::get_useSpring", &HingeJoint_get_useSpring),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::set_useSpring", &HingeJoint_set_useSpring),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::get_velocity", &HingeJoint_get_velocity),
    INTERNAL_CALL_ROW("QortaEngine.HingeJoint::get_angle", &HingeJoint_get_angle),
    INTERNAL_CALL_ROW("QortaEngine.SpringJoint::get_spring", &SpringJoint_get_spring),
    INTERNAL_CALL_ROW("QortaEngine.SpringJoint::set_spring", &SpringJoint_set_spring),
    INTERNAL_CALL_ROW("QortaEngine.SpringJoint::get_damper", &SpringJoint_get_damper),
    INTERNAL_CALL_ROW("QortaEngine.SpringJoint::set_damper", &SpringJoint_set_damper),
    INTERNAL_CALL_ROW("QortaEngine.SpringJoint::get_minDistance", &SpringJoint_get_minDistance),
    INTERNAL_CALL_ROW("QortaEngine.SpringJoint::set_minDistance", &SpringJoint_set_minDistance),
    INTERNAL_CALL_ROW("QortaEngine.SpringJoint::get_maxDistance", &SpringJoint_get_maxDistance),
    INTERNAL_CALL_ROW("QortaEngine.SpringJoint::set_maxDistance", &SpringJoint_set_maxDistance),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_get_swingAxis", &CharacterJoint_get_swingAxis),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_set_swingAxis", &CharacterJoint_set_swingAxis),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_get_lowTwistLimit", &CharacterJoint_get_lowTwistLimit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_set_lowTwistLimit", &CharacterJoint_set_lowTwistLimit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_get_highTwistLimit", &CharacterJoint_get_highTwistLimit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_set_highTwistLimit", &CharacterJoint_set_highTwistLimit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_get_swing1Limit", &CharacterJoint_get_swing1Limit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_set_swing1Limit", &CharacterJoint_set_swing1Limit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_get_swing2Limit", &CharacterJoint_get_swing2Limit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_set_swing2Limit", &CharacterJoint_set_swing2Limit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_get_targetRotation", &CharacterJoint_get_targetRotation),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_set_targetRotation", &CharacterJoint_set_targetRotation),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_get_targetAngularVelocity", &CharacterJoint_get_targetAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_set_targetAngularVelocity", &CharacterJoint_set_targetAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_get_rotationDrive", &CharacterJoint_get_rotationDrive),
    INTERNAL_CALL_ROW("QortaEngine.CharacterJoint::INTERNAL_set_rotationDrive", &CharacterJoint_set_rotationDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis", &ConfigurableJoint_get_secondaryAxis),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis", &ConfigurableJoint_set_secondaryAxis),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_xMotion", &ConfigurableJoint_get_xMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_xMotion", &ConfigurableJoint_set_xMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_yMotion", &ConfigurableJoint_get_yMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_yMotion", &ConfigurableJoint_set_yMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_zMotion", &ConfigurableJoint_get_zMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_zMotion", &ConfigurableJoint_set_zMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_angularXMotion", &ConfigurableJoint_get_angularXMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_angularXMotion", &ConfigurableJoint_set_angularXMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_angularYMotion", &ConfigurableJoint_get_angularYMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_angularYMotion", &ConfigurableJoint_set_angularYMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_angularZMotion", &ConfigurableJoint_get_angularZMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_angularZMotion", &ConfigurableJoint_set_angularZMotion),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_linearLimit", &ConfigurableJoint_get_linearLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_linearLimit", &ConfigurableJoint_set_linearLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit", &ConfigurableJoint_get_lowAngularXLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit", &ConfigurableJoint_set_lowAngularXLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit", &ConfigurableJoint_get_highAngularXLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit", &ConfigurableJoint_set_highAngularXLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_angularYLimit", &ConfigurableJoint_get_angularYLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_angularYLimit", &ConfigurableJoint_set_angularYLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_angularZLimit", &ConfigurableJoint_get_angularZLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_angularZLimit", &ConfigurableJoint_set_angularZLimit),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_targetPosition", &ConfigurableJoint_get_targetPosition),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_targetPosition", &ConfigurableJoint_set_targetPosition),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_targetVelocity", &ConfigurableJoint_get_targetVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_targetVelocity", &ConfigurableJoint_set_targetVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_xDrive", &ConfigurableJoint_get_xDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_xDrive", &ConfigurableJoint_set_xDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_yDrive", &ConfigurableJoint_get_yDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_yDrive", &ConfigurableJoint_set_yDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_zDrive", &ConfigurableJoint_get_zDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_zDrive", &ConfigurableJoint_set_zDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_targetRotation", &ConfigurableJoint_get_targetRotation),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_targetRotation", &ConfigurableJoint_set_targetRotation),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity", &ConfigurableJoint_get_targetAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity", &ConfigurableJoint_set_targetAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_rotationDriveMode", &ConfigurableJoint_get_rotationDriveMode),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_rotationDriveMode", &ConfigurableJoint_set_rotationDriveMode),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_angularXDrive", &ConfigurableJoint_get_angularXDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_angularXDrive", &ConfigurableJoint_set_angularXDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive", &ConfigurableJoint_get_angularYZDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive", &ConfigurableJoint_set_angularYZDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_get_slerpDrive", &ConfigurableJoint_get_slerpDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::INTERNAL_set_slerpDrive", &ConfigurableJoint_set_slerpDrive),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_projectionMode", &ConfigurableJoint_get_projectionMode),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_projectionMode", &ConfigurableJoint_set_projectionMode),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_projectionDistance", &ConfigurableJoint_get_projectionDistance),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_projectionDistance", &ConfigurableJoint_set_projectionDistance),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_projectionAngle", &ConfigurableJoint_get_projectionAngle),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_projectionAngle", &ConfigurableJoint_set_projectionAngle),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_configuredInWorldSpace", &ConfigurableJoint_get_configuredInWorldSpace),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_configuredInWorldSpace", &ConfigurableJoint_set_configuredInWorldSpace),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::get_swapBodies", &ConfigurableJoint_get_swapBodies),
    INTERNAL_CALL_ROW("QortaEngine.ConfigurableJoint::set_swapBodies", &ConfigurableJoint_set_swapBodies),
};
} // namespace

// Stands outside the unnamed namespace because InternalCallTable.cpp refers to it by name. The row
// count is deduced from the array type, so adding a row needs no change here, and the array has
// static storage, so the pointer in the returned group stays valid for the life of the program.
InternalCallGroup JointBindingRows() { return MakeInternalCallGroup(kJointRows); }
