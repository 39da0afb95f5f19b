// The base classes of the engine's single-instance managers: GameManager,
// GlobalGameManager (one per run) and LevelGameManager (one per scene). None
// stores a field; a destroyed manager removes itself from the manager table.
#pragma once

#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/TransferPasses.h"

class GameManager : public Object
{
public:
    explicit GameManager(MemoryLabel label) : Object(label) {}
    ~GameManager() override;
    int DynamicClassID() const override { return kClassGameManager; }

    // Called on the network managers when the application quits and once per frame.
    virtual void QuitHook(int) {}
    virtual void FrameHook(int) {}

    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);
};

class LevelGameManager : public GameManager
{
public:
    LevelGameManager(MemoryLabel label, int creationMode);
    const char* GetObjectName() const override;
    int DynamicClassID() const override { return kClassLevelGameManager; }

    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Stores nothing: a concrete manager's fields start right after "Base".
    QORTA_DECLARE_OBJECT_SERIALIZE(LevelGameManager)
};

class GlobalGameManager : public GameManager
{
public:
    GlobalGameManager(MemoryLabel label, int creationMode);
    const char* GetObjectName() const override;
    int DynamicClassID() const override { return kClassGlobalGameManager; }

    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Stores nothing: a concrete manager's fields start right after "Base".
    QORTA_DECLARE_OBJECT_SERIALIZE(GlobalGameManager)
};

// The bases store nothing of their own; they sit in the header so that every
// concrete manager's body can begin with them.
template<class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
}

template<class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
}

void RegisterGameManagerClassCallbacks();
void RegisterLevelGameManagerClassCallbacks();
void RegisterGlobalGameManagerClassCallbacks();
