// GraphicsSettings: registration, the camera render driver's lifetime and the
// slot lookup.
#include "runtime/render/GraphicsSettings.h"

#include "runtime/core/managers/GlobalManagerTable.h"
#include "runtime/core/object/ClassRegistry.h"
#include "runtime/render/CameraRenderDriverSlots.h"

GraphicsSettings::GraphicsSettings(MemoryLabel label, int creationMode) : GlobalGameManager(label, creationMode) {}

void GraphicsSettings::InitializeClass()
{
    if (GetCameraRenderDriverSlots().CreateDriver != nullptr)
        GetCameraRenderDriverSlots().CreateDriver();
}

void GraphicsSettings::CleanupClass()
{
    if (GetCameraRenderDriverSlots().DestroyDriver != nullptr)
        GetCameraRenderDriverSlots().DestroyDriver();
}

Object* GraphicsSettings::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<GraphicsSettings>(label, creationMode);
}

void GraphicsSettings::RegisterClass()
{
    RegisterClassWithBase(kClassGraphicsSettings, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "GraphicsSettings", sizeof(GraphicsSettings), Factory, false);
}

void RegisterClass_GraphicsSettings()
{
    RegisterClassCallbacks(kClassGraphicsSettings, GraphicsSettings::RegisterClass, GraphicsSettings::InitializeClass,
                           nullptr, GraphicsSettings::CleanupClass);
}

GraphicsSettings* GraphicsSettingsInstance()
{
    return dynamic_cast<GraphicsSettings*>(GlobalManagerAt(kGraphicsSettingsSlot));
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
