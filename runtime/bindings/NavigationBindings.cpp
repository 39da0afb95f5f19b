// Internal calls of the managed navigation classes: agents, the scene mesh's
// static queries, paths and their corners, off-mesh links and their data,
// and obstacles. Each instance call finds its component through the checked
// lookup: a null or destroyed receiver raises the null-reference exception
// and changes nothing. Vectors arrive and leave through pointers to three
// floats; booleans are normalised to 0 or 1.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshLayers.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSceneRecords.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/OffMeshLink.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <mono/metadata/object.h>

namespace
{
// Corner buffers up to this size stay on the stack.
const size_t kNavCornerStackBytes = 1984;

// The three Self helpers tie each component type to its class ID. Callers must still test the
// result, since the lookup gives null for a receiver it rejects.
NavMeshAgent* AgentSelf(MonoObject* self) { return ScriptingObjectToChecked<NavMeshAgent>(self, NavMeshAgent::kClassID); }
OffMeshLink* LinkSelf(MonoObject* self) { return ScriptingObjectToChecked<OffMeshLink>(self, OffMeshLink::kClassID); }
NavMeshObstacle* ObstacleSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<NavMeshObstacle>(self, NavMeshObstacle::kClassID);
}

// The managed NavMeshPath: the native record's address in its first field,
// the corner cache after it.
NavMeshPath*& PathRecordField(MonoObject* path)
{
    // Returns a reference into the managed object, so callers both read and overwrite the field
    // through it. The path itself must not be null; each caller tests that first.
    return *reinterpret_cast<NavMeshPath**>(reinterpret_cast<char*>(path) + sizeof(MonoObject));
}

// The path's record, or a pending NullReferenceException for a null path
// (or one whose record was already released).
// The records managed paths own (made by the constructor, not yet destroyed):
// the field is a plain field a script can overwrite, so an address is taken
// only when it is one of them. Kept to the end of the process: finalizers may
// destroy late.
OwnedRecordSet& OwnedPaths()
{
    // Held through a pointer that is never deleted, so no static destructor takes the set away at
    // exit while a finalizer still needs it.
    static OwnedRecordSet* paths = new OwnedRecordSet();
    return *paths;
}

// Gate for the calls that use a path's contents. On null the exception is already pending, so the
// caller should only return its default value and not raise another.
NavMeshPath* PathRecordOrRaise(MonoObject* path)
{
    NavMeshPath* record = path != nullptr ? PathRecordField(path) : nullptr;
    // The address is compared with the owned set before anything reads through it. A stale or
    // overwritten field therefore ends as null and is never dereferenced here.
    if (!OwnedPaths().Contains(record))
        record = nullptr;
    if (record == nullptr)
        (void)ThrowEmptyNullReferenceException();
    return record;
}

// Looked up afresh for each query rather than kept. It is null when there are no settings or the
// settings hold no mesh, and each caller handles that case itself.
NavMesh* SceneNavMesh()
{
    NavMeshSettings* settings = NavMeshSettingsInstance();
    return settings ? settings->GetNavMeshAsset() : nullptr;
}

// The static queries' filter: every area costs 1, the mask includes.
dtQueryFilter MaskFilter(int mask)
{
    dtQueryFilter filter;
    // The cast keeps all 32 bits, so a mask of -1 becomes 0xFFFFFFFF and includes every flag.
    // Layer costs set through NavMesh_SetLayerCost are not copied into this filter.
    filter.setIncludeFlags((uint32_t)mask);
    return filter;
}

// Lets the calls take a vector pointer without testing it: a null pointer stands for the origin
// (0, 0, 0).
Vector3f V3(const Vector3f* value) { return value ? *value : Vector3f(0, 0, 0); }

// Copies native vectors into a new managed array in one block, which relies on the managed and
// native vectors having the same layout of three floats.
MonoArray* NavVector3Array(const Vector3f* values, int count)
{
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinVector3), (int)sizeof(Vector3f), count);
    // The count test also covers a null source, which Path_CalculateCornersInternal passes with
    // count 0; memcpy must not get a null pointer even for zero bytes.
    if (array != nullptr && count > 0)
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(Vector3f)), values, sizeof(Vector3f) * (size_t)count);
    return array;
}

// An empty vector gives a managed array of length 0, not null. The copy is skipped then, because
// data() of an empty vector may be null.
MonoArray* NavIntArray(const std::vector<int32_t>& values)
{
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinInt32), (int)sizeof(int32_t), (int)values.size());
    if (array != nullptr && !values.empty())
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(int32_t)), values.data(), sizeof(int32_t) * values.size());
    return array;
}

// --- NavMeshAgent: stored properties and plain operations through templates.
template<class R, auto Getter>
R Agent_get(MonoObject* self)
{
    // The getter is a template argument, so each property gets a plain function of its own whose
    // address can go in the row table. R() is the answer without an agent, 0 for the float and int
    // rows; the R(...) cast also turns an enum getter into the int managed code expects.
    NavMeshAgent* agent = AgentSelf(self);
    return agent != nullptr ? R((agent->*Getter)()) : R();
}

// Separate from Agent_get so that the bool result leaves as exactly 0 or 1 in a MonoBoolean.
template<auto Getter>
MonoBoolean Agent_getFlag(MonoObject* self)
{
    NavMeshAgent* agent = AgentSelf(self);
    return agent != nullptr && (agent->*Getter)() ? 1 : 0;
}

// T is the type managed code passes and is spelled out in the row; the setter receives the value
// as it came, with no range check at this level.
template<class T, auto Setter>
void Agent_set(MonoObject* self, T value)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        (agent->*Setter)(value);
}

// The flag counterpart of Agent_set: the managed byte is compared with 0, so 2 sets the flag just
// as 1 does.
template<auto Setter>
void Agent_setFlag(MonoObject* self, MonoBoolean value)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        (agent->*Setter)(value != 0);
}

// The vector goes out through a pointer instead of a return value. Without an agent, or with a
// null pointer, nothing is written and the caller's variable keeps its old contents.
template<auto Getter>
void Agent_getVector(MonoObject* self, Vector3f* out)
{
    NavMeshAgent* agent = AgentSelf(self);
    if (agent != nullptr && out != nullptr)
        *out = (agent->*Getter)();
}

// A null vector pointer is stored as the origin through V3, not skipped.
template<auto Setter>
void Agent_setVector(MonoObject* self, Vector3f* value)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        (agent->*Setter)(V3(value));
}

// For agent operations that take no arguments and give no result: CompleteOffMeshLink, Resume and
// ResetPath.
template<auto Call>
void Agent_call(MonoObject* self)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        (agent->*Call)();
}

// The method form of setting a destination, which tells the script whether the agent took the
// request. A null target means the origin.
MonoBoolean Agent_SetDestination(MonoObject* self, Vector3f* target)
{
    NavMeshAgent* agent = AgentSelf(self);
    return agent != nullptr && agent->SetDestination(V3(target)) ? 1 : 0;
}
// The property form makes the same request as Agent_SetDestination, but a property setter has no
// result, so the agent's answer is dropped on purpose.
void Agent_set_destination(MonoObject* self, Vector3f* target)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        (void)agent->SetDestination(V3(target));
}
// Managed code holds the mask as a signed int. The cast keeps the bits, so -1 arrives as
// 0xFFFFFFFF, every bit set.
void Agent_set_walkableMask(MonoObject* self, int value)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        agent->SetWalkableMask((uint32_t)value);
}
// Reverses the cast of the setter, so 0xFFFFFFFF reads back as -1. Without an agent the mask is 0,
// no bit set.
int Agent_get_walkableMask(MonoObject* self)
{
    NavMeshAgent* agent = AgentSelf(self);
    return agent != nullptr ? (int)agent->GetWalkableMask() : 0;
}
// Returns the agent's own answer as 0 or 1. Since the template setters give no result, Warp needs
// a function of its own.
MonoBoolean Agent_Warp(MonoObject* self, Vector3f* position)
{
    NavMeshAgent* agent = AgentSelf(self);
    return agent != nullptr && agent->Warp(V3(position)) ? 1 : 0;
}
// The vector is an offset, so a null pointer, read as the origin, asks for a move of zero length.
void Agent_Move(MonoObject* self, Vector3f* offset)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        agent->Move(V3(offset));
}
// Has one flag argument and so cannot go through Agent_call, unlike its counterpart Resume.
void Agent_Stop(MonoObject* self, MonoBoolean stopUpdates)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        agent->Stop(stopUpdates != 0);
}
void Agent_ActivateCurrentOffMeshLink(MonoObject* self, MonoBoolean activated)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        agent->ActivateCurrentOffMeshLink(activated != 0);
}
// The struct is returned by value, so its native layout has to match the managed one field for
// field. Without an agent the script gets a default-constructed record.
OffMeshLinkData Agent_GetCurrentOffMeshLinkData(MonoObject* self)
{
    NavMeshAgent* agent = AgentSelf(self);
    return agent != nullptr ? agent->GetCurrentOffMeshLinkData() : OffMeshLinkData();
}
OffMeshLinkData Agent_GetNextOffMeshLinkData(MonoObject* self)
{
    NavMeshAgent* agent = AgentSelf(self);
    return agent != nullptr ? agent->GetNextOffMeshLinkData() : OffMeshLinkData();
}
// Both the agent and the path can fail, and each failure raises its own exception. Returning at
// once for a missing agent keeps the path check from raising a second one.
MonoBoolean Agent_SetPath(MonoObject* self, MonoObject* path)
{
    NavMeshAgent* agent = AgentSelf(self);
    if (agent == nullptr)
        return 0;
    NavMeshPath* record = PathRecordOrRaise(path);
    return record != nullptr && agent->SetPath(*record) ? 1 : 0;
}
// The path is the destination here: the agent writes into the record the managed path already
// owns, so no new record is made and ownership does not move.
void Agent_CopyPathTo(MonoObject* self, MonoObject* path)
{
    NavMeshAgent* agent = AgentSelf(self);
    if (agent == nullptr)
        return;
    if (NavMeshPath* record = PathRecordOrRaise(path))
        agent->CopyPathTo(*record);
}
// The hit goes to the caller's struct, or to a scratch one when the pointer is null, so the agent
// always has a place to write. Both operands of the conditional are lvalues of one type, so it
// yields a reference and not a copy; otherwise the result would be lost.
MonoBoolean Agent_FindClosestEdge(MonoObject* self, NavMeshHit* hit)
{
    NavMeshAgent* agent = AgentSelf(self);
    NavMeshHit local;
    return agent != nullptr && agent->FindClosestEdge(hit ? *hit : local) ? 1 : 0;
}
// Without an agent the && stops before the query, and the caller's hit is left as it was. The
// static NavMesh_Raycast differs: it resets the hit when there is no mesh.
MonoBoolean Agent_Raycast(MonoObject* self, Vector3f* target, NavMeshHit* hit)
{
    NavMeshAgent* agent = AgentSelf(self);
    NavMeshHit local;
    return agent != nullptr && agent->Raycast(V3(target), hit ? *hit : local) ? 1 : 0;
}
// The agent returns a count, and a path exists when that is above 0, so both 0 and a negative
// number read as failure. The result is stored in the caller's path record.
MonoBoolean Agent_CalculatePathInternal(MonoObject* self, Vector3f* target, MonoObject* path)
{
    NavMeshAgent* agent = AgentSelf(self);
    if (agent == nullptr)
        return 0;
    NavMeshPath* record = PathRecordOrRaise(path);
    return record != nullptr && agent->CalculatePolygonPath(V3(target), *record) > 0 ? 1 : 0;
}
// The mask comes from the script for this call and is passed beside the agent;
// Agent_set_walkableMask is not involved.
MonoBoolean Agent_SamplePathPosition(MonoObject* self, int passableMask, float maxDistance, NavMeshHit* hit)
{
    NavMeshAgent* agent = AgentSelf(self);
    NavMeshHit local;
    return agent != nullptr && agent->SamplePathPosition((uint32_t)passableMask, maxDistance, hit ? *hit : local) ? 1 : 0;
}
// The layer turns unsigned, so -1 arrives as 4294967295. No range is tested here; a single upper
// bound test on the unsigned value would cover negative numbers as well.
void Agent_SetLayerCost(MonoObject* self, int layer, float cost)
{
    if (NavMeshAgent* agent = AgentSelf(self))
        agent->SetLayerCost((unsigned int)layer, cost);
}
// Gives 0 without an agent. The cost belongs to this one agent, whereas NavMesh_GetLayerCost reads
// the shared layer settings.
float Agent_GetLayerCost(MonoObject* self, int layer)
{
    NavMeshAgent* agent = AgentSelf(self);
    return agent != nullptr ? agent->GetLayerCost((unsigned int)layer) : 0.0f;
}

// --- OffMeshLinkData
MonoObject* LinkData_GetOffMeshLinkInternal(void*, int instanceID)
{
    // ID 0 stands for no link and skips the lookup. An ID may also name an object that is gone or
    // of another class, so the type is checked before a wrapper is made. These cases give null
    // without an exception. The unnamed first parameter is the managed struct the call is made on,
    // and it is not needed.
    Object* object = instanceID != 0 ? Object::InstanceIDToObjectNoLock(instanceID) : nullptr;
    if (object == nullptr || !object->IsDerivedFrom(OffMeshLink::kClassID))
        return nullptr;
    return GetOrCreateManagedWrapper(object);
}

// --- NavMesh (static, on the scene's mesh)
MonoBoolean NavMesh_Raycast(Vector3f* source, Vector3f* target, NavMeshHit* hit, int passableMask)
{
    NavMeshHit local;
    NavMeshHit& out = hit ? *hit : local;
    NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr)
    {
        // Clears the hit so that a script reusing one struct does not read the result of an
        // earlier query.
        out.Reset();
        return 0;
    }
    return mesh->Raycast(out, V3(source), V3(target), MaskFilter(passableMask)) ? 1 : 0;
}
// Argument order differs from the native call, which takes the path first. As with the agent's
// version, a count above 0 means success.
MonoBoolean NavMesh_CalculatePathInternal(Vector3f* source, Vector3f* target, int passableMask, MonoObject* path)
{
    // The path is checked before the mesh, so a null path raises its exception even in a scene
    // without a mesh. When only the mesh is missing, the result is 0 and the record keeps its
    // earlier contents.
    NavMeshPath* record = PathRecordOrRaise(path);
    NavMesh* mesh = SceneNavMesh();
    if (record == nullptr || mesh == nullptr)
        return 0;
    return mesh->CalculatePolygonPath(*record, V3(source), V3(target), MaskFilter(passableMask)) > 0 ? 1 : 0;
}
// Same steps as NavMesh_Raycast with no target: choose the output, reset it if there is no mesh,
// otherwise query with the script's mask.
MonoBoolean NavMesh_FindClosestEdge(Vector3f* source, NavMeshHit* hit, int passableMask)
{
    NavMeshHit local;
    NavMeshHit& out = hit ? *hit : local;
    NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr)
    {
        out.Reset();
        return 0;
    }
    return mesh->FindClosestEdge(out, V3(source), MaskFilter(passableMask)) ? 1 : 0;
}
// Managed code passes the distance before the mask, while the mesh takes the filter first and the
// distance last; keep the swap when changing either side.
MonoBoolean NavMesh_SamplePosition(Vector3f* source, NavMeshHit* hit, float maxDistance, int allowedMask)
{
    NavMeshHit local;
    NavMeshHit& out = hit ? *hit : local;
    NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr)
    {
        out.Reset();
        return 0;
    }
    return mesh->SamplePosition(out, V3(source), MaskFilter(allowedMask), maxDistance) ? 1 : 0;
}
// Writes to the shared layer settings and not to an agent. Without them the call has no effect.
void NavMesh_SetLayerCost(int layer, float cost)
{
    if (NavMeshLayers* layers = NavMeshLayersInstance())
        layers->SetLayerCost((unsigned int)layer, cost);
}
// Answers 0 when there are no layer settings, which differs from the cost of 1 the static queries'
// filter uses.
float NavMesh_GetLayerCost(int layer)
{
    NavMeshLayers* layers = NavMeshLayersInstance();
    return layers ? layers->GetLayerCost((unsigned int)layer) : 0.0f;
}
// Without layer settings the answer is -1, since 0 could be a real layer index.
int NavMesh_GetNavMeshLayerFromName(MonoString* name)
{
    NavMeshLayers* layers = NavMeshLayersInstance();
    return layers ? layers->GetNavMeshLayerFromName(ScriptStringToUTF8String(name)) : -1;
}
// Fills up to three out parameters, each of which may be null and is then skipped without building
// its array.
void NavMesh_TriangulateInternal(MonoArray** vertices, MonoArray** indices, MonoArray** layers)
{
    NavMeshTriangulation triangulation;
    // A missing mesh leaves the triangulation empty, so the script still gets arrays, of length 0.
    // NavMesh_Triangulate behaves differently here.
    if (NavMesh* mesh = SceneNavMesh())
        mesh->Triangulate(triangulation);
    if (vertices)
        *vertices = NavVector3Array(triangulation.vertices.data(), (int)triangulation.vertices.size());
    if (indices)
        *indices = NavIntArray(triangulation.indices);
    if (layers)
        *layers = NavIntArray(triangulation.layers);
}
// The form without layers. The mesh still computes them, but they are not turned into a managed
// array.
void NavMesh_Triangulate(MonoArray** vertices, MonoArray** indices)
{
    NavMesh* mesh = SceneNavMesh();
    // With no mesh the out parameters are not written at all, so whatever the caller had in them
    // stays.
    if (mesh == nullptr)
        return;
    NavMeshTriangulation triangulation;
    mesh->Triangulate(triangulation);
    if (vertices)
        *vertices = NavVector3Array(triangulation.vertices.data(), (int)triangulation.vertices.size());
    if (indices)
        *indices = NavIntArray(triangulation.indices);
}
// Target of the AddOffMeshLinks and RestoreNavMesh rows. Mono raises an exception when an internal
// call cannot be resolved, so these names need a function even though it does nothing.
void NavMesh_NoOperation() {}

// --- NavMeshPath
void Path_ctor(MonoObject* self)
{
    // The new record is entered in the owned set on its way into the field. Without that step
    // PathRecordOrRaise would reject it and Path_DestroyNavMeshPath would never free it.
    if (self != nullptr)
        PathRecordField(self) = OwnedPaths().Adopt(new NavMeshPath());
}
// Reads the field directly and not through PathRecordOrRaise, so destroying a path that has no
// record raises no exception.
void Path_DestroyNavMeshPath(MonoObject* self)
{
    if (self == nullptr)
        return;
    NavMeshPath* record = PathRecordField(self);
    // Cleared before the record is freed, so the managed object never holds a dangling address. A
    // second call finds null here and has nothing to free.
    PathRecordField(self) = nullptr;
    // Only a path's own record is freed: a forged or copied field frees nothing.
    if (OwnedPaths().Release(record))
        delete record;
}
// Turns the stored polygons into corner points on the present scene mesh. The result is null only
// when the path was rejected and an exception is pending, or if the array could not be made.
MonoArray* Path_CalculateCornersInternal(MonoObject* self)
{
    NavMeshPath* record = PathRecordOrRaise(self);
    if (record == nullptr)
        return nullptr;
    NavMesh* mesh = SceneNavMesh();
    // No mesh or no polygons is a normal state and gives an empty array, so a script can loop over
    // the result without a null test.
    if (mesh == nullptr || record->polygonCount <= 0)
        return NavVector3Array(nullptr, 0);
    // Room for two points more than there are polygons: a path of 1 polygon gets 3 slots, one of
    // 10 gets 12. The mesh is told this capacity, so the buffer and the number must stay in step.
    const int capacity = record->polygonCount + 2;
    const size_t bytes = sizeof(Vector3f) * (size_t)capacity;
    // With 12 bytes to a vector, 1984 / 12 rounds down to 165 elements, 1980 bytes. This spares
    // short paths a heap allocation.
    Vector3f onStack[kNavCornerStackBytes / sizeof(Vector3f)];
    // Declared outside the branch so that its storage lives until the corners have been copied to
    // the managed array.
    std::vector<Vector3f> onHeap;
    Vector3f* corners = onStack;
    // Compares with the array's real size, 1980, and not with the constant 1984. A path of 163
    // polygons needs 165 * 12 = 1980 bytes and still fits; 164 polygons need 1992 and go to the
    // heap.
    if (bytes > sizeof(onStack))
    {
        onHeap.resize((size_t)capacity);
        corners = onHeap.data();
    }
    const int n = mesh->CalculatePathCorners(corners, capacity, *record);
    // A count of 0 or below becomes an empty array, so a negative number never reaches the
    // allocation or the copy.
    return NavVector3Array(corners, n > 0 ? n : 0);
}
void Path_ClearCornersInternal(MonoObject* self)
{
    // Setting the count to 0 is enough: the next Path_CalculateCornersInternal stops at its
    // polygon test and returns an empty array. The status stays as it was, and the record remains
    // owned by the path.
    if (NavMeshPath* record = PathRecordOrRaise(self))
        record->polygonCount = 0;
}
// Reads the status stored by the last operation that wrote the record; nothing is recalculated. A
// rejected path reports kPathInvalid along with the pending exception.
int Path_get_status(MonoObject* self)
{
    NavMeshPath* record = PathRecordOrRaise(self);
    return record != nullptr ? record->status : kPathInvalid;
}

// --- OffMeshLink
MonoBoolean Link_get_activated(MonoObject* self)
{
    OffMeshLink* link = LinkSelf(self);
    return link != nullptr && link->GetActivated() ? 1 : 0;
}
void Link_set_activated(MonoObject* self, MonoBoolean value)
{
    if (OffMeshLink* link = LinkSelf(self))
        link->SetActivated(value != 0);
}
// Read-only for scripts: the table has no set_occupied row.
MonoBoolean Link_get_occupied(MonoObject* self)
{
    OffMeshLink* link = LinkSelf(self);
    return link != nullptr && link->GetOccupied() ? 1 : 0;
}
// Without a link the answer is 0, so that value alone does not tell a failed lookup from an
// override of 0.
float Link_get_costOverride(MonoObject* self)
{
    OffMeshLink* link = LinkSelf(self);
    return link != nullptr ? link->GetCostOverride() : 0.0f;
}
void Link_set_costOverride(MonoObject* self, float value)
{
    if (OffMeshLink* link = LinkSelf(self))
        link->SetCostOverride(value);
}
MonoBoolean Link_get_biDirectional(MonoObject* self)
{
    OffMeshLink* link = LinkSelf(self);
    return link != nullptr && link->GetBiDirectional() ? 1 : 0;
}
void Link_set_biDirectional(MonoObject* self, MonoBoolean value)
{
    if (OffMeshLink* link = LinkSelf(self))
        link->SetBiDirectional(value != 0);
}
// Lets a script ask for the link's positions to be updated at once, whatever the
// autoUpdatePositions flag says at this level.
void Link_UpdatePositions(MonoObject* self)
{
    if (OffMeshLink* link = LinkSelf(self))
        link->UpdatePositions();
}
int Link_get_navMeshLayer(MonoObject* self)
{
    OffMeshLink* link = LinkSelf(self);
    return link != nullptr ? (int)link->GetNavMeshLayer() : 0;
}
// The signed layer is reinterpreted as unsigned, and the getter casts it back, so a value that was
// stored unchanged reads back the same.
void Link_set_navMeshLayer(MonoObject* self, int value)
{
    if (OffMeshLink* link = LinkSelf(self))
        link->SetNavMeshLayer((uint32_t)value);
}
MonoBoolean Link_get_autoUpdatePositions(MonoObject* self)
{
    OffMeshLink* link = LinkSelf(self);
    return link != nullptr && link->GetAutoUpdatePositions() ? 1 : 0;
}
void Link_set_autoUpdatePositions(MonoObject* self, MonoBoolean value)
{
    if (OffMeshLink* link = LinkSelf(self))
        link->SetAutoUpdatePositions(value != 0);
}
// The link keeps its end points as PPtr references. Resolve turns the reference into an object at
// the time of the call, and the managed wrapper is fetched or made for that.
MonoObject* Link_get_startTransform(MonoObject* self)
{
    OffMeshLink* link = LinkSelf(self);
    return link != nullptr ? GetOrCreateManagedWrapper(link->GetStartTransform().Resolve()) : nullptr;
}
MonoObject* Link_get_endTransform(MonoObject* self)
{
    OffMeshLink* link = LinkSelf(self);
    return link != nullptr ? GetOrCreateManagedWrapper(link->GetEndTransform().Resolve()) : nullptr;
}
// The lookup of the link comes before the conversion of the value, so nothing is done with the
// transform if the receiver is bad.
void Link_set_startTransform(MonoObject* self, MonoObject* value)
{
    OffMeshLink* link = LinkSelf(self);
    if (link == nullptr)
        return;
    const PPtr<Transform> transform(ScriptingObjectToTransform(value));
    // Setting the same transform again is skipped, so SetStartTransform and whatever work it does
    // run only on a real change.
    if (!(transform == link->GetStartTransform()))
        link->SetStartTransform(transform);
}
// Mirrors Link_set_startTransform for the other end, with the same test against the present value.
void Link_set_endTransform(MonoObject* self, MonoObject* value)
{
    OffMeshLink* link = LinkSelf(self);
    if (link == nullptr)
        return;
    const PPtr<Transform> transform(ScriptingObjectToTransform(value));
    if (!(transform == link->GetEndTransform()))
        link->SetEndTransform(transform);
}

// --- NavMeshObstacle
float Obstacle_get_height(MonoObject* self)
{
    NavMeshObstacle* obstacle = ObstacleSelf(self);
    return obstacle != nullptr ? obstacle->GetHeight() : 0.0f;
}
// The value is passed on without a range test, so limits on it are a matter for SetHeight.
void Obstacle_set_height(MonoObject* self, float value)
{
    if (NavMeshObstacle* obstacle = ObstacleSelf(self))
        obstacle->SetHeight(value);
}
float Obstacle_get_radius(MonoObject* self)
{
    NavMeshObstacle* obstacle = ObstacleSelf(self);
    return obstacle != nullptr ? obstacle->GetRadius() : 0.0f;
}
void Obstacle_set_radius(MonoObject* self, float value)
{
    if (NavMeshObstacle* obstacle = ObstacleSelf(self))
        obstacle->SetRadius(value);
}
// As with the agent's vectors, nothing is written if the lookup fails or the pointer is null.
void Obstacle_get_velocity(MonoObject* self, Vector3f* out)
{
    NavMeshObstacle* obstacle = ObstacleSelf(self);
    if (obstacle != nullptr && out != nullptr)
        *out = obstacle->GetVelocity();
}
// Velocity goes in through the obstacle's change notification and not a plain setter, so the
// obstacle can react to the new value. A null pointer is passed on as zero velocity.
void Obstacle_set_velocity(MonoObject* self, Vector3f* value)
{
    if (NavMeshObstacle* obstacle = ObstacleSelf(self))
        obstacle->OnDidVelocityChange(V3(value));
}
MonoBoolean Obstacle_get_carving(MonoObject* self)
{
    NavMeshObstacle* obstacle = ObstacleSelf(self);
    return obstacle != nullptr && obstacle->GetCarving() ? 1 : 0;
}
// Any nonzero managed byte switches carving on; Obstacle_get_carving gives it back as 1.
void Obstacle_set_carving(MonoObject* self, MonoBoolean value)
{
    if (NavMeshObstacle* obstacle = ObstacleSelf(self))
        obstacle->SetCarving(value != 0);
}
// The managed name is longer than the native one: carvingMoveThreshold is the obstacle's
// MoveThreshold.
float Obstacle_get_carvingMoveThreshold(MonoObject* self)
{
    NavMeshObstacle* obstacle = ObstacleSelf(self);
    return obstacle != nullptr ? obstacle->GetMoveThreshold() : 0.0f;
}
void Obstacle_set_carvingMoveThreshold(MonoObject* self, float value)
{
    if (NavMeshObstacle* obstacle = ObstacleSelf(self))
        obstacle->SetMoveThreshold(value);
}

// A string literal, so that the compiler joins it with the one after it: AGENT "Stop" becomes
// QortaEngine.NavMeshAgent::Stop. It is undefined again after the table.
#define AGENT "QortaEngine.NavMeshAgent::"
// Binds managed names to functions, and both name and signature must follow the managed
// declaration. Template instances stand in parentheses because the preprocessor would otherwise
// split Agent_get<float, ...> at its comma into two macro arguments. In this table the INTERNAL_
// prefix goes with calls that pass a Vector3f by pointer. A new property needs a row here as well
// as a function.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW(AGENT "INTERNAL_CALL_SetDestination", &Agent_SetDestination),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_get_destination", (&Agent_getVector<&NavMeshAgent::GetDestination>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_set_destination", &Agent_set_destination),
    INTERNAL_CALL_ROW(AGENT "get_stoppingDistance", (&Agent_get<float, &NavMeshAgent::GetStoppingDistance>)),
    INTERNAL_CALL_ROW(AGENT "set_stoppingDistance", (&Agent_set<float, &NavMeshAgent::SetStoppingDistance>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_get_velocity", (&Agent_getVector<&NavMeshAgent::GetVelocity>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_set_velocity", (&Agent_setVector<&NavMeshAgent::SetVelocity>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_get_nextPosition", (&Agent_getVector<&NavMeshAgent::GetNextPosition>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_set_nextPosition", (&Agent_setVector<&NavMeshAgent::SetNextPosition>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_get_steeringTarget", (&Agent_getVector<&NavMeshAgent::GetSteeringTarget>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_get_desiredVelocity", (&Agent_getVector<&NavMeshAgent::GetDesiredVelocity>)),
    INTERNAL_CALL_ROW(AGENT "get_remainingDistance", (&Agent_get<float, &NavMeshAgent::GetRemainingDistance>)),
    INTERNAL_CALL_ROW(AGENT "get_baseOffset", (&Agent_get<float, &NavMeshAgent::GetBaseOffset>)),
    INTERNAL_CALL_ROW(AGENT "set_baseOffset", (&Agent_set<float, &NavMeshAgent::SetBaseOffset>)),
    INTERNAL_CALL_ROW(AGENT "get_isOnOffMeshLink", (&Agent_getFlag<&NavMeshAgent::IsOnOffMeshLink>)),
    INTERNAL_CALL_ROW(AGENT "ActivateCurrentOffMeshLink", &Agent_ActivateCurrentOffMeshLink),
    INTERNAL_CALL_ROW(AGENT "GetCurrentOffMeshLinkDataInternal", &Agent_GetCurrentOffMeshLinkData),
    INTERNAL_CALL_ROW(AGENT "GetNextOffMeshLinkDataInternal", &Agent_GetNextOffMeshLinkData),
    INTERNAL_CALL_ROW(AGENT "CompleteOffMeshLink", (&Agent_call<&NavMeshAgent::CompleteOffMeshLink>)),
    INTERNAL_CALL_ROW(AGENT "get_autoTraverseOffMeshLink", (&Agent_getFlag<&NavMeshAgent::GetAutoTraverseOffMeshLink>)),
    INTERNAL_CALL_ROW(AGENT "set_autoTraverseOffMeshLink", (&Agent_setFlag<&NavMeshAgent::SetAutoTraverseOffMeshLink>)),
    INTERNAL_CALL_ROW(AGENT "get_autoBraking", (&Agent_getFlag<&NavMeshAgent::GetAutoBraking>)),
    INTERNAL_CALL_ROW(AGENT "set_autoBraking", (&Agent_setFlag<&NavMeshAgent::SetAutoBraking>)),
    INTERNAL_CALL_ROW(AGENT "get_autoRepath", (&Agent_getFlag<&NavMeshAgent::GetAutoRepath>)),
    INTERNAL_CALL_ROW(AGENT "set_autoRepath", (&Agent_setFlag<&NavMeshAgent::SetAutoRepath>)),
    INTERNAL_CALL_ROW(AGENT "get_hasPath", (&Agent_getFlag<&NavMeshAgent::HasPath>)),
    INTERNAL_CALL_ROW(AGENT "get_pathPending", (&Agent_getFlag<&NavMeshAgent::PathPending>)),
    INTERNAL_CALL_ROW(AGENT "get_isPathStale", (&Agent_getFlag<&NavMeshAgent::IsPathStale>)),
    INTERNAL_CALL_ROW(AGENT "get_pathStatus", (&Agent_get<int, &NavMeshAgent::GetPathStatus>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_get_pathEndPosition", (&Agent_getVector<&NavMeshAgent::GetPathEndPosition>)),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_CALL_Warp", &Agent_Warp),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_CALL_Move", &Agent_Move),
    INTERNAL_CALL_ROW(AGENT "Stop", &Agent_Stop),
    INTERNAL_CALL_ROW(AGENT "Resume", (&Agent_call<&NavMeshAgent::Resume>)),
    INTERNAL_CALL_ROW(AGENT "ResetPath", (&Agent_call<&NavMeshAgent::ResetPath>)),
    INTERNAL_CALL_ROW(AGENT "SetPath", &Agent_SetPath),
    INTERNAL_CALL_ROW(AGENT "CopyPathTo", &Agent_CopyPathTo),
    INTERNAL_CALL_ROW(AGENT "FindClosestEdge", &Agent_FindClosestEdge),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_CALL_Raycast", &Agent_Raycast),
    INTERNAL_CALL_ROW(AGENT "INTERNAL_CALL_CalculatePathInternal", &Agent_CalculatePathInternal),
    INTERNAL_CALL_ROW(AGENT "SamplePathPosition", &Agent_SamplePathPosition),
    INTERNAL_CALL_ROW(AGENT "SetLayerCost", &Agent_SetLayerCost),
    INTERNAL_CALL_ROW(AGENT "GetLayerCost", &Agent_GetLayerCost),
    INTERNAL_CALL_ROW(AGENT "get_walkableMask", &Agent_get_walkableMask),
    INTERNAL_CALL_ROW(AGENT "set_walkableMask", &Agent_set_walkableMask),
    INTERNAL_CALL_ROW(AGENT "get_speed", (&Agent_get<float, &NavMeshAgent::GetSpeed>)),
    INTERNAL_CALL_ROW(AGENT "set_speed", (&Agent_set<float, &NavMeshAgent::SetSpeed>)),
    INTERNAL_CALL_ROW(AGENT "get_angularSpeed", (&Agent_get<float, &NavMeshAgent::GetAngularSpeed>)),
    INTERNAL_CALL_ROW(AGENT "set_angularSpeed", (&Agent_set<float, &NavMeshAgent::SetAngularSpeed>)),
    INTERNAL_CALL_ROW(AGENT "get_acceleration", (&Agent_get<float, &NavMeshAgent::GetAcceleration>)),
    INTERNAL_CALL_ROW(AGENT "set_acceleration", (&Agent_set<float, &NavMeshAgent::SetAcceleration>)),
    INTERNAL_CALL_ROW(AGENT "get_updatePosition", (&Agent_getFlag<&NavMeshAgent::GetUpdatePosition>)),
    INTERNAL_CALL_ROW(AGENT "set_updatePosition", (&Agent_setFlag<&NavMeshAgent::SetUpdatePosition>)),
    INTERNAL_CALL_ROW(AGENT "get_updateRotation", (&Agent_getFlag<&NavMeshAgent::GetUpdateRotation>)),
    INTERNAL_CALL_ROW(AGENT "set_updateRotation", (&Agent_setFlag<&NavMeshAgent::SetUpdateRotation>)),
    INTERNAL_CALL_ROW(AGENT "get_radius", (&Agent_get<float, &NavMeshAgent::GetRadius>)),
    INTERNAL_CALL_ROW(AGENT "set_radius", (&Agent_set<float, &NavMeshAgent::SetRadius>)),
    INTERNAL_CALL_ROW(AGENT "get_height", (&Agent_get<float, &NavMeshAgent::GetHeight>)),
    INTERNAL_CALL_ROW(AGENT "set_height", (&Agent_set<float, &NavMeshAgent::SetHeight>)),
    INTERNAL_CALL_ROW(AGENT "get_obstacleAvoidanceType", (&Agent_get<int, &NavMeshAgent::GetObstacleAvoidanceType>)),
    INTERNAL_CALL_ROW(AGENT "set_obstacleAvoidanceType", (&Agent_set<int, &NavMeshAgent::SetObstacleAvoidanceType>)),
    INTERNAL_CALL_ROW(AGENT "get_avoidancePriority", (&Agent_get<int, &NavMeshAgent::GetAvoidancePriority>)),
    INTERNAL_CALL_ROW(AGENT "set_avoidancePriority", (&Agent_set<int, &NavMeshAgent::SetAvoidancePriority>)),

    INTERNAL_CALL_ROW("QortaEngine.OffMeshLinkData::GetOffMeshLinkInternal", &LinkData_GetOffMeshLinkInternal),

    INTERNAL_CALL_ROW("QortaEngine.NavMesh::INTERNAL_CALL_Raycast", &NavMesh_Raycast),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal", &NavMesh_CalculatePathInternal),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::INTERNAL_CALL_FindClosestEdge", &NavMesh_FindClosestEdge),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::INTERNAL_CALL_SamplePosition", &NavMesh_SamplePosition),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::SetLayerCost", &NavMesh_SetLayerCost),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::GetLayerCost", &NavMesh_GetLayerCost),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::GetNavMeshLayerFromName", &NavMesh_GetNavMeshLayerFromName),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::TriangulateInternal", &NavMesh_TriangulateInternal),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::Triangulate", &NavMesh_Triangulate),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::AddOffMeshLinks", &NavMesh_NoOperation),
    INTERNAL_CALL_ROW("QortaEngine.NavMesh::RestoreNavMesh", &NavMesh_NoOperation),

    INTERNAL_CALL_ROW("QortaEngine.NavMeshPath::.ctor", &Path_ctor),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshPath::DestroyNavMeshPath", &Path_DestroyNavMeshPath),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshPath::CalculateCornersInternal", &Path_CalculateCornersInternal),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshPath::ClearCornersInternal", &Path_ClearCornersInternal),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshPath::get_status", &Path_get_status),

    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::get_activated", &Link_get_activated),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::set_activated", &Link_set_activated),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::get_occupied", &Link_get_occupied),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::get_costOverride", &Link_get_costOverride),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::set_costOverride", &Link_set_costOverride),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::get_biDirectional", &Link_get_biDirectional),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::set_biDirectional", &Link_set_biDirectional),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::UpdatePositions", &Link_UpdatePositions),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::get_navMeshLayer", &Link_get_navMeshLayer),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::set_navMeshLayer", &Link_set_navMeshLayer),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::get_autoUpdatePositions", &Link_get_autoUpdatePositions),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::set_autoUpdatePositions", &Link_set_autoUpdatePositions),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::get_startTransform", &Link_get_startTransform),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::set_startTransform", &Link_set_startTransform),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::get_endTransform", &Link_get_endTransform),
    INTERNAL_CALL_ROW("QortaEngine.OffMeshLink::set_endTransform", &Link_set_endTransform),

    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::get_height", &Obstacle_get_height),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::set_height", &Obstacle_set_height),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::get_radius", &Obstacle_get_radius),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::set_radius", &Obstacle_set_radius),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::INTERNAL_get_velocity", &Obstacle_get_velocity),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::INTERNAL_set_velocity", &Obstacle_set_velocity),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::get_carving", &Obstacle_get_carving),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::set_carving", &Obstacle_set_carving),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::get_carvingMoveThreshold", &Obstacle_get_carvingMoveThreshold),
    INTERNAL_CALL_ROW("QortaEngine.NavMeshObstacle::set_carvingMoveThreshold", &Obstacle_set_carvingMoveThreshold),
};
#undef AGENT
} // namespace

// Hands the table out of the unnamed namespace. That namespace also lets this file and the
// MonoBehaviour bindings each have a kRows without a clash.
InternalCallGroup NavigationBindingRows() { return MakeInternalCallGroup(kRows); }
