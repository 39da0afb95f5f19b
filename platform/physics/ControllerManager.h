// The kit's character-controller manager: it lives beside the SDK and owns
// the capsule controllers, each a kinematic actor with one capsule shape in
// the scene it was made in. Its memory comes from the allocator it is given.
// A controller moves by its own collide-and-slide over the scene's capsule
// sweeps (Bullet's controller reports neither flags nor touched shapes).
#pragma once

#include "platform/physics/PhysicsKit.h"

#include <vector>

namespace qphys
{
class CapsuleController;

// Move result bits.
enum ControllerFlag : uint32_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4
};

struct ControllerShapeHit
{
    CapsuleController* controller = nullptr;
    Shape* shape = nullptr;
    double worldPos[3] = {0, 0, 0};
    Vec3 worldNormal;
    Vec3 dir;
    float length = 0;
};

struct ControllersHit
{
    CapsuleController* controller = nullptr;
    CapsuleController* other = nullptr;
};

// Called during a move, once per shape the move touched, in the order the
// sweeps met them; a touched shape of another controller goes to
// onControllerHit instead. The answers are kept for a reaction the kit does
// not have (0: none).
class ControllerHitReport
{
public:
    virtual ~ControllerHitReport() = default;
    virtual int onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual int onControllerHit(const ControllersHit& hit) = 0;
};

struct CapsuleControllerDesc
{
    Vec3 position;
    float radius = 0.5f;
    float height = 1.0f;
    float slopeLimit = 0.707f;
    float stepOffset = 0.5f;
    float skinWidth = 0.1f;
    // The position as the controller keeps it (the centre of the capsule).
    double positionD[3] = {0, 0, 0};
    bool usePositionD = false;
    ControllerHitReport* callback = nullptr;
    void* userData = nullptr;

    bool valid() const;
};

// An upright (y) capsule: radius and height between the cap centres.
class CapsuleController
{
public:
    Actor* getActor() const { return m_actor; }
    Vec3 getPosition() const;
    // The centre as doubles, as kept between moves.
    void getPositionD(double out[3]) const;
    // Teleports: no sweep, no report.
    bool setPosition(const double position[3]);
    // Collide-and-slide by the displacement against the shapes whose groups
    // are in activeGroups: a lift by the step offset, the sideways slide and
    // the drop; a remaining motion shorter than minDistance stops a pass.
    // flags gets the ControllerFlag bits of the passes that touched.
    void move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& flags);
    // The kit keeps no neighbourhood between moves: every sweep reads the scene.
    void reportSceneChanged() {}

    float getRadius() const { return m_radius; }
    float getHeight() const { return m_height; }
    float getStepOffset() const { return m_stepOffset; }
    float getSlopeLimit() const { return m_slopeLimit; }
    float getSkinWidth() const { return m_skinWidth; }
    // Non-positive or non-finite sizes and negative offsets are refused.
    bool setRadius(float radius);
    bool setHeight(float height);
    bool setStepOffset(float offset);
    // Off: other bodies and controllers pass through this capsule (actor flag
    // kActorDisableCollision); its own moves still collide.
    void setCollision(bool enabled);
    bool getCollision() const;

    void* userData = nullptr;

private:
    friend class ControllerManager;
    uint32_t slide(double position[3], const Vec3& motion, uint32_t activeGroups, float minDistance, int kind,
                   double footHeight, Vec3* groundNormal, float* groundHeight);
    bool sweepClosest(const double position[3], const Vec3& motion, uint32_t activeGroups, SweepHit& hit);
    void touched(const SweepHit& hit, const Vec3& dir, float length);
    // Whether the contact lies on a face of the shape rather than an edge.
    static bool touchesFace(const SweepHit& hit);
    void placeActor();

    Actor* m_actor = nullptr;
    class ControllerManager* m_manager = nullptr;
    ControllerHitReport* m_callback = nullptr;
    double m_position[3] = {0, 0, 0};
    float m_radius = 0.5f, m_height = 1.0f, m_stepOffset = 0, m_slopeLimit = 0, m_skinWidth = 0;
    struct PendingHit
    {
        Shape* shape;
        Vec3 point, normal, dir;
        float length;
    };
    // The shapes this move touched, once each, in the order met.
    std::vector<const Shape*> m_touched;
    std::vector<PendingHit> m_pending;
    std::vector<SweepHit> m_hits; // the sweeps' buffer, kept between moves
};

class ControllerManager
{
public:
    explicit ControllerManager(Allocator& allocator) : m_allocator(allocator) {}
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // Null when the descriptor is invalid or the scene refuses the actor.
    CapsuleController* createController(Scene& scene, const CapsuleControllerDesc& desc);
    void releaseController(CapsuleController& controller);
    uint32_t getNbControllers() const { return (uint32_t)m_controllers.size(); }
    // Releases every controller still alive.
    void purgeControllers();
    Allocator& allocator() const { return m_allocator; }
    // The controller whose capsule actor this is, or null.
    CapsuleController* controllerOfActor(const Actor* actor) const;

private:
    Allocator& m_allocator;
    std::vector<CapsuleController*> m_controllers;
};

// The manager and its controllers come from the allocator; releasing the
// manager releases what it still holds.
ControllerManager* createControllerManager(Allocator& allocator);
void releaseControllerManager(ControllerManager& manager);
} // namespace qphys
