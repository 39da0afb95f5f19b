// The three manager base classes: registration, names and the table clean-up
// of the destructor.
#include "runtime/scene/managers/GameManager.h"

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

GameManager::~GameManager()
{
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        if (GlobalManagerByIndex(slot) == this)
            SetGlobalManagerSlot(slot, nullptr);
}

LevelGameManager::LevelGameManager(MemoryLabel label, int) : GameManager(label) {}
GlobalGameManager::GlobalGameManager(MemoryLabel label, int) : GameManager(label) {}

// Every concrete manager is named after its own registered class.
const char* LevelGameManager::GetObjectName() const { return Object::ClassName(this); }
const char* GlobalGameManager::GetObjectName() const { return Object::ClassName(this); }

// The base classes name themselves in the layout; concrete managers replace
// these entries with their own, which name the concrete class.
#define QORTA_IMPLEMENT_MANAGER_BASE_SERIALIZE(TYPE)                                                 \
    void TYPE::SerializeWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }                 \
    void TYPE::SerializeRead(BinaryReadTransfer& transfer) { Transfer(transfer); }                   \
    void TYPE::SerializeRemapReferences(ReferenceRemapTransfer& transfer) { Transfer(transfer); }     \
    void TYPE::SerializeTypeTree(LayoutTransfer& transfer)                                           \
    {                                                                                                \
        transfer.BeginField("Base", #TYPE, this, kNoMetaFlags);                                      \
        Transfer(transfer);                                                                          \
        transfer.EndField();                                                                         \
    }
QORTA_IMPLEMENT_MANAGER_BASE_SERIALIZE(LevelGameManager)
QORTA_IMPLEMENT_MANAGER_BASE_SERIALIZE(GlobalGameManager)
#undef QORTA_IMPLEMENT_MANAGER_BASE_SERIALIZE

// The classes are abstract: their factories produce nothing.
Object* GameManager::Factory(MemoryLabel, int) { return nullptr; }
Object* LevelGameManager::Factory(MemoryLabel, int) { return nullptr; }
Object* GlobalGameManager::Factory(MemoryLabel, int) { return nullptr; }

void GameManager::RegisterClass()
{
    RegisterClassWithBase(kClassGameManager, kClassObject, Object::RegisterClass, "GameManager", sizeof(GameManager),
                          Factory, true);
}

void LevelGameManager::RegisterClass()
{
    RegisterClassWithBase(kClassLevelGameManager, kClassGameManager, GameManager::RegisterClass, "LevelGameManager",
                          sizeof(LevelGameManager), Factory, true);
}

void GlobalGameManager::RegisterClass()
{
    RegisterClassWithBase(kClassGlobalGameManager, kClassGameManager, GameManager::RegisterClass, "GlobalGameManager",
                          sizeof(GlobalGameManager), Factory, true);
}

void RegisterGameManagerClassCallbacks()
{
    RegisterClassCallbacks(kClassGameManager, GameManager::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterLevelGameManagerClassCallbacks()
{
    RegisterClassCallbacks(kClassLevelGameManager, LevelGameManager::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterGlobalGameManagerClassCallbacks()
{
    RegisterClassCallbacks(kClassGlobalGameManager, GlobalGameManager::RegisterClass, nullptr, nullptr, nullptr);
}
