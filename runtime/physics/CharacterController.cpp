// The character controller component over the kit's capsule controller:
// building it from the scaled capsule, moves with their hit messages,
// walking under gravity, root motion and the fit to the renderers' bounds.
#include "runtime/physics/CharacterController.h"

#include "platform/physics/ControllerManager.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/ControllerManagerHolder.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/modules/RootMotionPayload.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Keeps a kit capsule controller in step with the component's stored size, centre and limits, and
// moves it on request. CreateShape builds the kit controller from the scaled capsule; later
// changes are either pushed to it or build it anew, and a build refused for its values is tried
// again on the next change that may cure it. Move lets the kit sweep the capsule while one shared
// report collects the touched shapes, then delivers them as messages, and only after that stores
// flags and velocity and places the transform. SimpleMove and the animator's root motion add
// gravity to the fall speed and go through Move.
const char* const kCharacterControllerTriggerError = "A Character Controller cannot be a trigger.";

namespace
{
// Floor for both kit sizes: a component with radius or height 0 still gets a tiny capsule instead
// of a degenerate one.
const float kControllerMinKitSize = 0.00001f;

// Collects the touched shapes of the running move for the game objects
// that handle the hit message; a touched controller records nothing.
class ControllerHitReport : public qphys::ControllerHitReport
{
public:
    // Runs inside the kit's move, so it only copies the hit. Scripts hear of it from Move once the
    // kit has returned, because a handler may move or release this very controller.
    int onShapeHit(const qphys::ControllerShapeHit& hit) override
    {
        CharacterController* component =
            hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->userData) : nullptr;
        Qorta::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        // Without a receiver for the message nothing is stored, which leaves Move no managed hits
        // to build.
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
            return 0;
        ControllerHitRecord record;
        record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
        // The kit reports the place in doubles; scripts get it narrowed to floats.
        record.point = Vector3f((float)hit.worldPos[0], (float)hit.worldPos[1], (float)hit.worldPos[2]);
        record.normal = FromKit(hit.worldNormal);
        record.moveDirection = FromKit(hit.dir);
        record.moveLength = hit.length;
        records.push_back(record);
        return 0;
    }
    int onControllerHit(const qphys::ControllersHit&) override { return 0; }

    std::vector<ControllerHitRecord> records;
};

// One report serves every controller, as CreateShape puts its address in each description. A
// record does not name its controller, so Move has to empty the list right after its own kit move.
ControllerHitReport gControllerHitReport;
// Points into the hit list local to the running Move, so it must not be kept beyond the message.
const ControllerHitRecord* gDeliveredHit = nullptr;

// The managed hit, as the managed class lays out its fields.
void SetHitField(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
    // A field name the managed class does not have is skipped without a message.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
        mono_field_set_value(object, field, value);
}

} // namespace

// Copies the record into a fresh managed object, so a script may keep the hit after the record is
// gone. On null the message still goes out, and a native receiver reads CurrentControllerHit
// instead.
MonoObject* NewScriptControllerHit(CharacterController& controller, const ControllerHitRecord& record)
{
    MonoManager* manager = MonoManagerPointer();
    MonoClass* klass = manager != nullptr ? manager->GetBuiltins().Class(kBuiltinControllerColliderHit) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoObject* hit = ScriptObjectNew(klass);
    if (hit == nullptr)
        return nullptr;
    MonoObject* self = GetOrCreateManagedWrapper(&controller);
    MonoObject* collider = record.collider != nullptr ? GetOrCreateManagedWrapper(record.collider) : nullptr;
    Vector3f point = record.point, normal = record.normal, direction = record.moveDirection;
    float length = record.moveLength;
    int push = 0;
    // Mono takes the object itself for a reference field, but the address of the value for a value
    // field. That is why the two wrappers are passed as they are and the rest by address. A hit
    // without a collider stores null.
    SetHitField(hit, klass, "m_Controller", self);
    SetHitField(hit, klass, "m_Collider", collider);
    SetHitField(hit, klass, "m_Point", &point);
    SetHitField(hit, klass, "m_Normal", &normal);
    SetHitField(hit, klass, "m_MoveDirection", &direction);
    SetHitField(hit, klass, "m_MoveLength", &length);
    SetHitField(hit, klass, "m_Push", &push);
    return hit;
}

namespace
{
// Without a time manager the step is 0: gravity then adds no fall speed and SimpleMove asks for no
// displacement.
float CurrentDeltaTime()
{
    const TimeManager* time = TimeManagerInstance();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float CurrentInverseDeltaTime() { return SafeInverseDelta(CurrentDeltaTime()); }

Vector3f CurrentGravity()
{
    const PhysicsManager* manager = GetPhysicsManager();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

// The cast holds because InitializeClass registers this handler for the character controller
// class. A message without a payload is ignored.
void HandleControllerAnimatorMove(Object* receiver, int, MessageData& data)
{
    if (RootMotionPayload* record = reinterpret_cast<RootMotionPayload*>(data.data))
        static_cast<CharacterController*>(receiver)->OnAnimatorMoveBuiltin(*record);
}
// Names the first value the kit refused, as the script set it.
void ReportRefusedBuild(const CharacterController& controller, const qphys::CapsuleControllerDesc& desc)
{
    const char* what = nullptr;
    float value = 0.0f;
    // Turns down negative, infinite and NaN values alike; 0 passes.
    auto usable = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    // A size may be sound and its scale not: both are named.
    if (!std::isfinite(desc.radius) || !std::isfinite(desc.height))
    {
        // The radius is looked at first because it also enters the kit height: a NaN radius makes
        // both sizes NaN, and the radius is the one to name. A NaN height leaves the radius
        // finite, so the height is named.
        const bool radius = !std::isfinite(desc.radius);
        LogStringFormat(kLogModeWarning, controller.GetInstanceID(),
                        "CharacterController.%s = %g (%g with its scale) builds no controller: it stands still until "
                        "a size it can take is set",
                        radius ? "radius" : "height", (double)(radius ? controller.GetRadius() : controller.GetHeight()),
                        (double)(radius ? desc.radius : desc.height));
        return;
    }
    if (!usable(desc.skinWidth))
        what = "skinWidth", value = controller.GetSkinWidth();
    else if (!usable(desc.stepOffset))
        what = "stepOffset", value = controller.GetStepOffset();
    else if (!usable(desc.slopeLimit))
        what = "slopeLimit", value = controller.GetSlopeLimit();
    if (what != nullptr)
        LogStringFormat(kLogModeWarning, controller.GetInstanceID(),
                        "CharacterController.%s = %g builds no controller: it stands still until a size it can "
                        "take is set",
                        what, (double)value);
    else
    {
        // Sizes and limits have all passed by now, so what is left to blame is the place: the
        // centre taken through the transform.
        const Vector3f& c = controller.GetCenter();
        LogStringFormat(kLogModeWarning, controller.GetInstanceID(),
                        "CharacterController.center (%g, %g, %g) with its transform is no place: it stands still "
                        "until it has one",
                        (double)c.x, (double)c.y, (double)c.z);
    }
}
} // namespace

const ControllerHitRecord* CurrentControllerHit() { return gDeliveredHit; }

CharacterController::CharacterController(MemoryLabel label, int creationMode) : Collider(label, creationMode) {}

// The release has to happen here: once this destructor is done, a virtual call from the base no
// longer reaches this class's ReleaseShape.
CharacterController::~CharacterController() { ReleaseShape(); }

void CharacterController::ResetToDefaults()
{
    Collider::ResetToDefaults();
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// Fits the capsule to the local bounds, measured from the object's origin and not from the box's
// centre. A box centred on the origin with extent (0.5, 1, 0.5) gives radius 0.5 and height 2.
// Both setters also resize a live controller; m_Center stays as it is.
void CharacterController::ResetFromSiblings()
{
    AABB bounds;
    const LODServices& services = GetLODServices();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && services.CalculateObjectLocalAABB != nullptr &&
        services.CalculateObjectLocalAABB(*gameObject, bounds))
    {
        const Vector3f c = bounds.m_Center, e = bounds.m_Extent;
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

// Width follows the larger of the x and z scales, since a capsule is round, and height follows y;
// mirrored scales count by their size. Radius 0.3 and height 2 at scale 1 give (0.3, 1.4). At
// scale (2, 1, 1) they give (0.6, 0.8).
Vector2f CharacterController::GetScaledCapsule() const
{
    Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? transform->WorldScaleDiagonal() : Vector3f(1.0f, 1.0f, 1.0f);
    const float m = std::max(std::fabs(s.x), std::fabs(s.z));
    const float scaledRadius = m_Radius * m;
    // The clamps keep a NaN, which the kit refuses (no controller), where a
    // plain max would turn it into the smallest capsule.
    auto atLeast = [](float floor, float v) { return std::isnan(v) ? v : std::max(floor, v); };
    const float radius = atLeast(kControllerMinKitSize, scaledRadius);
    // The kit wants the distance between the cap centres, so both caps come off the full height.
    // Radius 1.2 with height 2 would leave -0.4; the floor makes that 0.00001, practically a
    // sphere.
    const float height = atLeast(kControllerMinKitSize,
                                 atLeast(kControllerMinKitSize, std::fabs(m_Height * s.y)) - 2.0f * scaledRadius);
    return Vector2f(radius, height);
}

// Without a transform the local centre is taken as the world place.
Vector3f CharacterController::GetWorldCenter() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

// 45 degrees become 0.785 radians and a cosine of about 0.707. Past 90 degrees the cosine turns
// negative, for 120 it is -0.5, and is held at 0.
float CharacterController::GetKitSlopeLimit() const
{
    const float cosine = std::cos(m_SlopeLimit / 360.0f * 2.0f * 3.1415927f);
    // A NaN angle stays NaN, which the kit refuses.
    return std::isnan(cosine) ? cosine : std::max(0.0f, cosine);
}

// Fills the description first, then drops the old controller, then builds. The old one goes even
// when no new one can be built, so after any call m_Controller is either a fresh build or null.
void CharacterController::CreateShape(Object*)
{
    qphys::ControllerManager* manager = GetControllerManager();
    qphys::Scene* scene = PhysicsSceneInstance();
    qphys::CapsuleControllerDesc desc;
    const Vector3f center = GetWorldCenter();
    desc.positionD[0] = center.x;
    desc.positionD[1] = center.y;
    desc.positionD[2] = center.z;
    desc.usePositionD = true;
    desc.position = ToKit(center);
    desc.slopeLimit = GetKitSlopeLimit();
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &gControllerHitReport;
    desc.userData = this;
    const Vector2f kit = GetScaledCapsule();
    desc.radius = kit.x;
    desc.height = kit.y;
    // Must come before createController: the result overwrites m_Controller, and the old
    // controller could no longer be released.
    ReleaseShape();
    // No manager or scene is not a refusal: m_BuildRefused keeps its value and nothing is logged.
    if (manager == nullptr || scene == nullptr)
        return;
    m_Controller = manager->createController(*scene, desc);
    if (m_Controller == nullptr)
    {
        // Said once per refusal, not on every later change that is refused
        // again. The message may reach a script's log handler, which must not
        // free this controller while its build is still on the stack.
        const bool report = !m_BuildRefused && !desc.valid();
        // Only a description the kit calls invalid counts as refused. A build that fails with a
        // valid one is not tried again by RebuildIfRefused.
        m_BuildRefused = !desc.valid();
        if (report)
        {
            const bool forbidden = IsDestroyImmediateForbidden();
            SetDestroyImmediateForbidden(true);
            ReportRefusedBuild(*this, desc);
            SetDestroyImmediateForbidden(forbidden);
        }
        return;
    }
    m_BuildRefused = false;
    qphys::Actor* actor = m_Controller->getActor();
    // The first shape of the controller's actor serves as this collider's shape. Its userData
    // leads back to the component, which is how onShapeHit finds the collider when another
    // controller touches this one's shape.
    m_Shape = actor->getShapes()[0];
    m_Shape->userData = this;
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        m_Shape->setGroup((uint16_t)(gameObject->GetLayer() & 0xFFFF));
    // The kit controller is new, so the stored detection setting has to be handed over after each
    // build.
    m_Controller->setCollision(m_DetectCollisions);
}

// Acts only after a refused build. A controller that is absent for another reason, such as a
// release, is not brought back by a mere change of value.
void CharacterController::RebuildIfRefused()
{
    if (m_Controller == nullptr && m_BuildRefused)
        CreateShapeIfActive();
}

void CharacterController::ReleaseShape()
{
    if (m_Controller != nullptr)
    {
        // The members are cleared before the kit call, so nothing reached from it finds the dying
        // controller through this component.
        qphys::CapsuleController* controller = m_Controller;
        m_Controller = nullptr;
        m_Shape = nullptr;
        if (qphys::ControllerManager* manager = GetControllerManager())
            manager->releaseController(*controller);
    }
    m_Shape = nullptr;
}

void CharacterController::ApplyScaleToShape()
{
    if (m_Controller == nullptr)
    {
        RebuildIfRefused();
        return;
    }
    const Vector2f kit = GetScaledCapsule();
    // A size the kit refuses builds no controller: the old capsule does not
    // stay behind under a size the component no longer has.
    if (!m_Controller->setRadius(kit.x) || !m_Controller->setHeight(kit.y))
        CreateShape(nullptr);
}

void CharacterController::OnTransformFlags(int mask)
{
    if (m_Controller == nullptr)
    {
        // A scale or place that made the capsule endless may have come back.
        if ((mask & (kScaleChanged | kPositionChanged)) != 0)
            RebuildIfRefused();
        return;
    }
    if ((mask & kScaleChanged) != 0)
        ApplyScaleToShape();
    // A change of place from outside is a teleport: the capsule jumps without a sweep and the fall
    // starts anew from 0. Move silences this message for its own transform write, or the fall
    // speed would be lost on each step.
    if ((mask & kPositionChanged) != 0)
    {
        UpdateGlobalPose();
        m_FallSpeed = 0.0f;
    }
}

void CharacterController::UpdateGlobalPose()
{
    if (m_Controller == nullptr)
        return;
    const Vector3f center = GetWorldCenter();
    const double position[3] = {center.x, center.y, center.z};
    // A non-finite place is refused by the kit: the capsule stays.
    m_Controller->setPosition(position);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        LogString(kLogModeError, kCharacterControllerTriggerError, GetInstanceID());
    // Stored false for either request, so the flag cannot stay set from elsewhere.
    m_IsTrigger = false;
}

// Computed from the component, not read from the kit: the segment between the cap centres, widened
// by the radius on all axes. Centre (0, 1, 0) with kit sizes (0.3, 1.4) runs from y 0.3 to 1.7 and
// gives extent (0.3, 1, 0.3). Skin width is not included.
AABB CharacterController::ReadBounds() const
{
    if (m_Shape == nullptr)
        return Collider::ReadBounds();
    const Vector3f c = GetWorldCenter();
    const Vector2f kit = GetScaledCapsule();
    const Vector3f top = c + Vector3f(0.0f, kit.y * 0.5f, 0.0f), bottom = c - Vector3f(0.0f, kit.y * 0.5f, 0.0f);
    const Vector3f lo(std::min(top.x, bottom.x), std::min(top.y, bottom.y), std::min(top.z, bottom.z));
    const Vector3f hi(std::max(top.x, bottom.x), std::max(top.y, bottom.y), std::max(top.z, bottom.z));
    const Vector3f extent = (hi - lo) * 0.5f + Vector3f(kit.x, kit.x, kit.x);
    return AABB((lo + hi) * 0.5f, extent);
}

// Sweeps the capsule, delivers the hits, then updates the component. The order matters, as a
// handler may call Move again or disable the controller. During delivery IsGrounded and
// GetVelocity still answer from the move before.
int CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    double before[3];
    m_Controller->getPositionD(before);
    m_Controller->reportSceneChanged();
    // All bits set means the move meets every group. This stays so without a manager or game
    // object, or for a layer past the matrix; otherwise the layer's row decides.
    uint32_t groups = 0xFFFFFFFFu;
    const PhysicsManager* manager = GetPhysicsManager();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (manager != nullptr && gameObject != nullptr)
    {
        const auto& matrix = manager->GetLayerCollisionMatrix();
        const uint32_t layer = gameObject->GetLayer();
        if (layer < matrix.size())
            groups = matrix[layer];
    }
    uint32_t kitFlags = 0;
    m_Controller->move(ToKit(displacement), groups, m_MinMoveDistance, kitFlags);
    const int flags = (int)kitFlags;

    // A handler must not destroy this object while Move is still running on it. The former setting
    // is kept and put back, not simply cleared, because this Move may itself run inside a handler.
    const bool forbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    // The list is taken whole, so that a move started from a hit message
    // collects only its own hits.
    std::vector<ControllerHitRecord> hits;
    hits.swap(gControllerHitReport.records);
    for (const ControllerHitRecord& record : hits)
    {
        MessageData data;
        data.type = kMessageParameterControllerColliderHit;
        data.scriptObject = reinterpret_cast<intptr_t>(NewScriptControllerHit(*this, record));
        // Kept for nesting: when a handler's own Move has delivered its hits, the outer hit is
        // current again.
        const ControllerHitRecord* outer = gDeliveredHit;
        gDeliveredHit = &record;
        SendMessageToGameObject(kControllerColliderHit, data);
        gDeliveredHit = outer;
        if (m_Controller == nullptr)
        {
            // A handler disabled the controller: the move's results are dropped.
            SetDestroyImmediateForbidden(forbidden);
            return flags;
        }
    }
    SetDestroyImmediateForbidden(forbidden);

    // Written after the handlers, so the flags of this move replace those a nested Move stored.
    m_CollisionFlags = flags;
    // Bit 4 is the one IsGrounded tests. Landing ends the fall; without this the fall speed would
    // go on growing while standing.
    if ((flags & 4) != 0 && m_FallSpeed < 0.0f)
        m_FallSpeed = 0.0f;
    double after[3];
    m_Controller->getPositionD(after);
    const Vector3f oldPosition((float)before[0], (float)before[1], (float)before[2]);
    const Vector3f newPosition((float)after[0], (float)after[1], (float)after[2]);
    // Measured from where the capsule really went, so a blocked move gives less than was asked
    // for. It also covers what nested moves from handlers added.
    m_Velocity = (newPosition - oldPosition) * CurrentInverseDeltaTime();

    if (Transform* transform = GetTransformPtr())
    {
        // Placing the transform is no teleport of the capsule.
        MessageHandlerTable* table = MessageHandlerTableInstance();
        const int index = kTransformChanged.messageIndex;
        const bool receives = table != nullptr && table->CanReceive(kClassCharacterController, index);
        if (table != nullptr)
            table->SetCanReceive(kClassCharacterController, index, false);
        // Puts the transform where its local m_Center meets the capsule's new centre. The class's
        // transform message is off around this call and is then set back to its former state, not
        // forced on.
        transform->MoveLocalPointTo(newPosition, m_Center);
        if (table != nullptr)
            table->SetCanReceive(kClassCharacterController, index, receives);
    }
    return flags;
}

// Takes a speed, not a displacement, and ignores its y. With a 0.02 s step and gravity -9.81 the
// first step's fall speed is -0.1962, a drop of about 0.0039. On the ground this small push down
// repeats each step and keeps the ground contact reported.
bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = CurrentDeltaTime();
    m_FallSpeed += CurrentGravity().y * dt;
    Vector3f walk;
    if (IsGrounded())
    {
        walk = Vector3f(speed.x, m_FallSpeed, speed.z);
        m_WalkVelocity = walk;
    }
    else
        walk = Vector3f(m_WalkVelocity.x, m_FallSpeed, m_WalkVelocity.z);
    Move(walk * dt);
    return IsGrounded();
}

void CharacterController::OnAnimatorMoveBuiltin(RootMotionPayload& record)
{
    if (!m_Enabled)
        return;
    const float dt = CurrentDeltaTime();
    m_FallSpeed += CurrentGravity().y * dt;
    float weight = record.weight;
    if (weight < 0.0f)
        weight = 0.0f;
    else if (weight > 1.0f)
        weight = 1.0f;
    // x and z come from the animation alone; the weight blends only the vertical part. With weight
    // 0.25, a fall step of -0.02 and an animated rise of 0.04 the result is -0.005 + 0.03 = 0.025.
    Move(Vector3f(record.positionDelta.x, dt * m_FallSpeed * weight + record.positionDelta.y * (1.0f - weight),
                  record.positionDelta.z));
    if (Transform* transform = GetTransformPtr())
        transform->SetWorldRotation(record.rotation);
    // Set only when the motion was applied here; a disabled controller returns earlier and leaves
    // the record untouched.
    record.handled = 1;
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyScaleToShape();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyScaleToShape();
}

// The centre enters the build's position, so a live controller is built again. Without one, only a
// refused build is retried.
void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Controller == nullptr)
        RebuildIfRefused();
    else
        CreateShape(nullptr);
}

void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    if (m_Controller == nullptr)
        RebuildIfRefused();
    else
        CreateShape(nullptr);
}

void CharacterController::SetSkinWidth(float width)
{
    m_SkinWidth = width;
    if (m_Controller == nullptr)
        RebuildIfRefused();
    else
        CreateShape(nullptr);
}

// Unlike slope limit and skin width, the step offset goes to the live controller without a new
// build.
void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (m_Controller == nullptr)
        RebuildIfRefused();
    else
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

void CharacterController::AwakeAfterLoad(int mode)
{
    // Only an object active in the hierarchy gets a kit controller. It is built before the base
    // class awakes, so the base finds the shape in place.
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        CreateShape(nullptr);
    Collider::AwakeAfterLoad(mode);
}

Object* CharacterController::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<CharacterController>(label, creationMode);
}

void CharacterController::RegisterClass()
{
    RegisterClassWithBase(kClassCharacterController, kClassCollider, Collider::RegisterClass, "CharacterController",
                          sizeof(CharacterController), Factory, false);
}

// This registration is what brings the animator's root motion to OnAnimatorMoveBuiltin.
void CharacterController::InitializeClass()
{
    RegisterMessageHandler(kClassCharacterController, kAnimatorMoveBuiltin, HandleControllerAnimatorMove,
                           kMessageParameterAnimatorRootMotion);
}

void RegisterClass_CharacterController()
{
    RegisterClassCallbacks(kClassCharacterController, CharacterController::RegisterClass,
                           CharacterController::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(CharacterController)
