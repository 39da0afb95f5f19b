// GraphicsSettings: the global manager that lists the shaders a build always
// includes. Its class set-up also makes and ends the camera render driver.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/shaders/Shader.h"

#include <vector>

enum : ClassID
{
    kClassGraphicsSettings = 30,
};


class GraphicsSettings : public GlobalGameManager
{
public:
    typedef std::vector<PPtr<Shader>, StlAllocator<PPtr<Shader>, kMemRenderer>> ShaderList;

    GraphicsSettings(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassGraphicsSettings; }

    QORTA_DECLARE_OBJECT_SERIALIZE(GraphicsSettings)

    static const char* GetClassStringStatic() { return "GraphicsSettings"; }
    static void RegisterClass();
    // Class set-up and clean-up: the camera render driver lives between them.
    static void InitializeClass();
    static void CleanupClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Filled by stored data (and by the data builder and tests).
    ShaderList m_AlwaysIncludedShaders;
};

// The manager in slot 6 of the global manager table, null when there is none.
GraphicsSettings* GraphicsSettingsInstance();

void RegisterClass_GraphicsSettings();

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}
