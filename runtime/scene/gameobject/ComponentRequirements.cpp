// The requirement, conflict and multiple-inclusion rows by class name, and
// the table they expand into (every derived class inherits a row).
#include "runtime/scene/gameobject/ComponentRequirements.h"

#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scene/object/Object.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
// One directed row by class name: the requester, and whatever derives from it, gets the target in
// its list, while the target's own list is untouched.
struct ClassPair
{
    const char* requester;
    const char* target;
};

// Rows for the same requester add up: Joint2D ends with both Transform and Rigidbody2D.
const ClassPair kRequirementRows[] = {
    {"Renderer", "Transform"}, {"MeshFilter", "Transform"}, {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"}, {"WorldParticleCollider", "Transform"}, {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"}, {"Camera", "Transform"}, {"Light", "Transform"},
    {"SpriteRenderer", "Transform"}, {"Rigidbody", "Transform"}, {"Rigidbody2D", "Transform"},
    {"Collider2D", "Transform"}, {"Joint2D", "Transform"}, {"Joint2D", "Rigidbody2D"}, {"GUIElement", "Transform"},
    {"AudioSource", "Transform"}, {"AudioListener", "Transform"}, {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"}, {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"}, {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"}, {"AudioChorusFilter", "AudioBehaviour"}, {"TextMesh", "Transform"},
    {"TextMesh", "MeshRenderer"}, {"Collider", "Transform"}, {"Joint", "Rigidbody"}, {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"}, {"GUILayer", "Camera"}, {"Halo", "Transform"}, {"Canvas", "RectTransform"},
    {"Cloth", "Transform"}, {"ClothRenderer", "InteractiveCloth"}, {"SkinnedCloth", "SkinnedMeshRenderer"},
};

const char* const kPhysics3D[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
const char* const kPhysics2D[] = {"Rigidbody2D", "Collider2D", "Joint2D"};
// Lookups start from a single class, so each conflict is written in both directions.
const ClassPair kRendererConflictRows[] = {
    {"MeshFilter", "SpriteRenderer"}, {"MeshRenderer", "SpriteRenderer"},
    {"SpriteRenderer", "MeshFilter"}, {"SpriteRenderer", "MeshRenderer"},
};

// Matched by exact class: unlike the rows above, these names are not spread to derived classes, so
// a subclass needs its own entry.
const char* const kMultipleInclusion[] = {
    "SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "SliderJoint2D", "WheelJoint2D", "HingeJoint", "FixedJoint",
    "CharacterJoint", "ConfigurableJoint", "SpringJoint", "AudioSource", "OffMeshLink", "Skybox", "MonoBehaviour",
    "NetworkView", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "CircleCollider2D",
    "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D",
};

struct RequirementTable
{
    std::map<ClassID, ClassIDList> requirements;
    std::map<ClassID, ClassIDList> conflicts;
    std::set<ClassID> multipleInclusion;
    // Startup only allocates the table; this tells an allocated table from a filled one.
    bool built = false;
};

RequirementTable* gTable = nullptr;
void* gHook = AddStartupShutdownHook(&gHook, ComponentRequirementStartup, ComponentRequirementShutdown, 0);

// Keeps the list sorted and distinct, which the binary search in CanRemoveComponent relies on.
// Inserting 5 into {3, 9} finds the slot at 9 and gives {3, 5, 9}; inserting 9 again changes
// nothing.
void InsertSorted(ClassIDList& list, ClassID classID)
{
    auto at = std::lower_bound(list.begin(), list.end(), classID);
    if (at == list.end() || *at != classID)
        list.insert(at, classID);
}

void AddRow(std::map<ClassID, ClassIDList>& table, const char* requester, const char* target)
{
    // A name that is not registered drops its row silently, so a build that runs before class
    // registration loses rows, and they stay lost until the next build.
    ClassID requesterID = Object::ClassIDForName(requester);
    ClassID targetID = Object::ClassIDForName(target);
    if (requesterID == kClassIDNone || targetID == kClassIDNone)
        return;
    std::vector<ClassID> derived;
    Object::CollectDerivedClassIDs(requesterID, derived, 0);
    // Only the requester side is expanded. The target is stored as named, so a reader comparing
    // exact IDs will not match a class derived from it.
    for (ClassID classID : derived)
        InsertSorted(table[classID], targetID);
}

// Allocates and fills on demand, so lookups work whether or not the startup hook has run, and
// again after a shutdown.
RequirementTable& Table()
{
    if (gTable == nullptr)
        ComponentRequirementStartup();
    if (!gTable->built)
        BuildComponentRequirementTable();
    return *gTable;
}
} // namespace

void ComponentRequirementStartup()
{
    if (gTable == nullptr)
        gTable = new RequirementTable;
}

void ComponentRequirementShutdown()
{
    delete gTable;
    // Null makes the next lookup allocate a new table instead of using the freed one.
    gTable = nullptr;
}

// Can be run again: the old contents are cleared first. That destroys the stored lists, so
// references handed out by earlier lookups must not be kept across a rebuild or a shutdown.
void BuildComponentRequirementTable()
{
    if (gTable == nullptr)
        ComponentRequirementStartup();
    RequirementTable& table = *gTable;
    table.requirements.clear();
    table.conflicts.clear();
    table.multipleInclusion.clear();
    for (const ClassPair& row : kRequirementRows)
        AddRow(table.requirements, row.requester, row.target);
    for (const ClassPair& row : kRendererConflictRows)
        AddRow(table.conflicts, row.requester, row.target);
    // Four 3D and three 2D names give 12 pairs; the second loop adds the same 12 reversed.
    for (const char* a : kPhysics3D)
        for (const char* b : kPhysics2D)
            AddRow(table.conflicts, a, b);
    for (const char* a : kPhysics2D)
        for (const char* b : kPhysics3D)
            AddRow(table.conflicts, a, b);
    for (const char* name : kMultipleInclusion)
    {
        ClassID classID = Object::ClassIDForName(name);
        if (classID != kClassIDNone)
            table.multipleInclusion.insert(classID);
    }
    table.built = true;
}

// Indexing inserts an empty list for a class without one, so even a lookup can modify the map;
// references to other entries stay valid.
const ClassIDList& FindRequiredComponents(ClassID classID) { return Table().requirements[classID]; }
const ClassIDList& ComponentConflictClasses(ClassID classID) { return Table().conflicts[classID]; }
bool IsMultipleInclusionAllowed(ClassID classID) { return Table().multipleInclusion.count(classID) != 0; }
