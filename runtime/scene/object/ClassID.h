// Class IDs of the engine's object classes. They are part of the stored
// format: serialized files name each object's class by its ID.
#pragma once

typedef int ClassID;

enum : ClassID
{
    kClassObject = 0,
    kClassGameObject = 1,
    kClassComponent = 2,
    kClassLevelGameManager = 3,
    kClassTransform = 4,
    kClassGlobalGameManager = 6,
    kClassBehaviour = 8,
    kClassGameManager = 9,
    kClassEditorExtension = 18,
    kClassRenderer = 25,
    kClassTexture = 27,
    // Named here because modules beside 3D physics (audio) ask for it too.
    kClassRigidbody = 54,
    kClassMonoBehaviour = 114,
    kClassNavMeshLayers = 126,
    kClassNamedObject = 130,
    kClassLightmapSettings = 157,
    kClassProceduralTexture = 186,
    kClassNavMesh = 194,
    kClassRectTransform = 224,

    // Registered IDs lie below this bound: the derivation matrix and the
    // 12-bit class field of the object header have no room for more.
    kClassIDRange = 236,
    kClassIDNone = -1,
};

// The value types that take the place of a class ID where one is expected
// (message payloads).
enum : ClassID
{
    kValueTypeInt = 100000,
    kValueTypeBool = 100001,
    kValueTypeFloat = 100002,
};
