// The process-wide list of message identifiers and the built-in messages.
#include "runtime/scene/object/MessageIdentifier.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/StlAllocator.h"

#include <algorithm>
#include <list>

namespace
{
// Holds pointers only; the records belong to whoever defined them.
typedef std::list<MessageIdentifier*, StlAllocator<MessageIdentifier*, kMemPermanent>> MessageIdentifierList;

// Made on first use: the records register during static initialisation, in
// whatever order the translation units run.
MessageIdentifierList* gIdentifiers = nullptr;
} // namespace

// Both strings are kept as pointers, not copied, so they must outlive the record and the copies
// the table makes of it. String literals, as used below, do.
MessageIdentifier::MessageIdentifier(const char* name_, int options_, int parameterType_, const char* scriptParameterClass_)
    : name(name_), scriptParameterClass(scriptParameterClass_), messageIndex(-1), parameterType(parameterType_),
      options(options_), m_Listed(true)
{
    // The null initialiser of gIdentifiers is a constant, so it is in place before any constructor
    // runs and cannot wipe a list that an earlier record has already made.
    if (gIdentifiers == nullptr)
        gIdentifiers = QORTA_NEW(MessageIdentifierList, kMemPermanent)();
    gIdentifiers->push_back(this);
}

// Carries the index over as it is at that moment. With m_Listed false, a temporary such as the
// result of MessageAt neither joins the list nor searches it when it dies.
MessageIdentifier::MessageIdentifier(const MessageIdentifier& other)
    : name(other.name), scriptParameterClass(other.scriptParameterClass), messageIndex(other.messageIndex),
      parameterType(other.parameterType), options(other.options), m_Listed(false)
{
}

MessageIdentifier::~MessageIdentifier()
{
    // The list may already be gone when static records are destroyed at exit, hence the null test.
    if (m_Listed && gIdentifiers != nullptr)
        gIdentifiers->remove(this);
}

// The callback must not destroy the record it is given: that would remove the list node the loop
// is standing on.
void VisitMessageIdentifiers(void (*visit)(MessageIdentifier& identifier, void* userData), void* userData)
{
    if (gIdentifiers == nullptr)
        return;
    for (MessageIdentifier* identifier : *gIdentifiers)
        visit(*identifier, userData);
}

// Frees the list but not the records. Clearing the pointer lets their destructors run later, and a
// table created afterwards would find no messages to index.
void DestroyMessageIdentifierList()
{
    QORTA_DELETE(gIdentifiers, kMemPermanent);
    gIdentifiers = nullptr;
}

// Registration order matters only for duplicate names: the first one counts.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", 1, 56);
MessageIdentifier kOnTriggerExit("OnTriggerExit", 1, 56);
MessageIdentifier kOnTriggerStay("OnTriggerStay", 1, 56);
// Option 1 is kSendToScripts: a class that has only a generic handler can receive the message too.
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", 1, kMessageParameterCollision);
MessageIdentifier kOnCollisionExit("OnCollisionExit", 1, kMessageParameterCollision);
MessageIdentifier kOnCollisionStay("OnCollisionStay", 1, kMessageParameterCollision);
// The 2D messages have a payload type of their own, 100007 against 100004, so a handler registered
// with the other collision type fails the check in Build and gets no bit.
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", 1, kMessageParameterCollision2D);
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", 1, kMessageParameterCollision2D);
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", 1, kMessageParameterCollision2D);
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", 1, 53);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", 1, 53);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", 1, 53);
// The float travels as its bit pattern, so a receiver must read it with GetFloat; GetInt would
// return the raw bits.
MessageIdentifier kOnJointBreak("OnJointBreak", 1, kMessageParameterFloat);
// With options 0 generic handlers are left out: only classes with their own or an inherited
// handler for this message receive it.
MessageIdentifier kTransformChanged("OnTransformChanged", 0, kMessageParameterInt);
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", 1, kMessageParameterNone);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", 1, kMessageParameterNone);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", 1, kMessageParameterNone);
// A class ID can stand directly as the parameter type, for payloads that are objects of that
// class.
MessageIdentifier kOnParticleCollision("OnParticleCollision", 1, kClassGameObject);
MessageIdentifier kDidModifyMeshValidity("OnDidModifyMeshValidity", 0, kMessageParameterNone);
// Lookups by name use the string, which differs from the variable: MessageIndexForName finds this
// one as "OnDidModifyMeshDelete".
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 0, 43);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", 0, kMessageParameterNone);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0, kMessageParameterNone);
MessageIdentifier kLayersChanged("OnLayersChanged", 0, kMessageParameterNone);
// Keeps index -1 for good, so registering a handler for it has no effect and SendMessageToObject
// delivers nothing.
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kNotInTable, kMessageParameterNone);
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, kClassComponent);
MessageIdentifier kBecameVisible("OnBecameVisible", 1, kMessageParameterNone);
MessageIdentifier kBecameInvisible("OnBecameInvisible", 1, kMessageParameterNone);
// 5 combines kSendToScripts (1) and kDontSendToDisabledScripts (4). The handler table tests only
// the first; the second does not affect its matrix.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 5, kMessageParameterNone);
MessageIdentifier kPreCull("OnPreCull", 5, kMessageParameterNone);
MessageIdentifier kPostRender("OnPostRender", 5, kMessageParameterNone);
MessageIdentifier kPreRender("OnPreRender", 5, kMessageParameterNone);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", 1, kMessageParameterControllerColliderHit);
MessageIdentifier kAnimatorMove("OnAnimatorMove", 5, kMessageParameterNone);
// Needs a name of its own beside "OnAnimatorMove": one name has one index and one parameter type,
// and this message carries root motion while the other carries nothing.
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, kMessageParameterAnimatorRootMotion);
MessageIdentifier kAnimatorIK("OnAnimatorIK", 5, kMessageParameterInt);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, kMessageParameterNone);
MessageIdentifier kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", 0, 50);
// The payload is a plain int, and the last argument names the type a script method takes for it.
// Duplicate definitions of a name must agree on this class as well, or IndexMessages logs a
// conflict.
MessageIdentifier kServerInitialized("OnServerInitialized", 1, kMessageParameterInt, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", 1, kMessageParameterInt, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", 1, kMessageParameterNone);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", 1, kMessageParameterInt, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", 1, kMessageParameterInt, "NetworkDisconnection");
MessageIdentifier kFailedToConnect("OnFailedToConnect", 1, kMessageParameterInt, "NetworkConnectionError");
MessageIdentifier kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 1, kMessageParameterInt, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, kMessageParameterInt, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", 1, kMessageParameterInt, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", 1, kMessageParameterInt);
// Bool and int are different types to Build (100001 and 100000), so a handler registered with the
// int type would be refused here although both travel in the same word.
MessageIdentifier kOnApplicationPause("OnApplicationPause", 1, kMessageParameterBool);
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", 1, kMessageParameterBool);
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", 1, kMessageParameterNone);
MessageIdentifier kTerrainChanged("OnTerrainChanged", 1, kMessageParameterInt, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", 1, kMessageParameterInt);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", 1, kMessageParameterInt);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0, kMessageParameterNone);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0, kMessageParameterNone);
// 4 without 1 never reaches a generic handler, because the test for kSendToScripts gives 0.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", 4, kMessageParameterVelocity);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0, kMessageParameterNone);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", 1, kMessageParameterNone);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 1, kMessageParameterNone);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", 1, kMessageParameterNone);
// Unlike the three messages before it, this one has options 0 and so bypasses generic handlers.
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0, kMessageParameterNone);
