// Named messages between components. Each message is one static record;
// senders and receivers name it by that record, whose index the message
// handler table fills in at start-up.
#pragma once

#include "runtime/scene/object/ClassID.h"

// Payload types that are not classes.
enum MessageParameterType
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterControllerColliderHit = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocity = 100005,
    kMessageParameterAnimatorRootMotion = 100006,
    kMessageParameterCollision2D = 100007,
};

struct MessageIdentifier
{
    enum Options
    {
        kSendToScripts = 0x1,
        kNotInTable = 0x2,            // never indexed, never delivered
        kDontSendToDisabledScripts = 0x4,
    };

    // Appends the record to the process-wide list with index -1.
    MessageIdentifier(const char* name, int options, int parameterType, const char* scriptParameterClass = nullptr);
    // Leaves the list again, so that no list node outlives its record.
    ~MessageIdentifier();
    // A copy (the table keeps copies of the indexed records) is not listed.
    MessageIdentifier(const MessageIdentifier& other);
    MessageIdentifier& operator=(const MessageIdentifier& other) = delete;

    const char* name;
    const char* scriptParameterClass; // QortaEngine type a script method must take, when the parameter type does not say
    int messageIndex;                 // -1 until indexed and for messages left out of the table
    int parameterType;
    int options;

private:
    bool m_Listed;
};

// Walks the registered records in registration order.
void VisitMessageIdentifiers(void (*visit)(MessageIdentifier& identifier, void* userData), void* userData);
void DestroyMessageIdentifierList();

// The engine's built-in messages, registered in this order during static initialisation.
extern MessageIdentifier kOnTriggerEnter, kOnTriggerExit, kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter, kOnCollisionExit, kOnCollisionStay;
extern MessageIdentifier kOnCollisionEnter2D, kOnCollisionExit2D, kOnCollisionStay2D;
extern MessageIdentifier kOnTriggerEnter2D, kOnTriggerExit2D, kOnTriggerStay2D;
extern MessageIdentifier kOnJointBreak, kTransformChanged, kBeforeTransformParentChanged, kTransformParentChanged;
extern MessageIdentifier kTransformChildrenChanged, kOnParticleCollision;
extern MessageIdentifier kDidModifyMeshValidity, kDidDeleteMesh, kDidModifyBounds, kDidModifyMesh, kLayersChanged;
extern MessageIdentifier kDestroyedComponentNotification, kDidAddComponent;
extern MessageIdentifier kBecameVisible, kBecameInvisible, kOnWillRenderObject, kPreCull, kPostRender, kPreRender;
extern MessageIdentifier kControllerColliderHit, kAnimatorMove, kAnimatorMoveBuiltin, kAnimatorIK;
extern MessageIdentifier kForceRecreateCollider, kRecreateRigidBodyDependencies2D;
extern MessageIdentifier kServerInitialized, kPlayerConnected, kConnectedToServer, kPlayerDisconnected;
extern MessageIdentifier kDisconnectedFromServer, kFailedToConnect, kFailedToConnectToMasterServer;
extern MessageIdentifier kDisconnectedFromMasterServer, kMasterServerEvent;
extern MessageIdentifier kLevelWasLoaded, kOnApplicationPause, kOnApplicationFocus, kOnApplicationQuit;
extern MessageIdentifier kTerrainChanged, kSetLightmapIndex, kShiftLightmapIndex;
extern MessageIdentifier kDidModifyAnimatorController, kDidModifyMotion, kDidVelocityChange, kDidModifyAvatar;
extern MessageIdentifier kOnRectTransformRemoved, kOnRectTransformDimensionsChange, kOnCanvasGroupChanged;
extern MessageIdentifier kOnCanvasHierarchyChanged;
