// GraphicsSettings: registration, the camera render driver's lifetime and the
// slot lookup.
#include "runtime/render/GraphicsSettings.h"

#include "runtime/device/DeviceRegistrations.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

// Ties the settings manager to the class registry and to the rendering hooks that live as long as
// the class does. Registration hands the registry a factory and the setup and cleanup callbacks.
// Setup installs the blit function and creates the camera render driver, and cleanup undoes both.
// Other code reaches the instance through its slot in the global manager table.
GraphicsSettings::GraphicsSettings(MemoryLabel label, int creationMode) : GlobalGameManager(label, creationMode) {}

void GraphicsSettings::InitializeClass()
{
    Registered<ScreenSlots>().BlitWithCopyMaterial = BlitLowerResTexture;
    // The driver hooks are optional: when none is registered, setup goes on without a driver.
    if (Registered<CameraRenderDriverSlots>().CreateDriver != nullptr)
        Registered<CameraRenderDriverSlots>().CreateDriver();
}

void GraphicsSettings::CleanupClass()
{
    // Clears the slot only while it still holds the function installed at setup, so a replacement
    // set by other code survives.
    if (Registered<ScreenSlots>().BlitWithCopyMaterial == BlitLowerResTexture)
        Registered<ScreenSlots>().BlitWithCopyMaterial = nullptr;
    if (Registered<CameraRenderDriverSlots>().DestroyDriver != nullptr)
        Registered<CameraRenderDriverSlots>().DestroyDriver();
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
    // The cast gives null when the slot is empty or holds another type, so callers must check the
    // result.
    return dynamic_cast<GraphicsSettings*>(GlobalManagerAt(kGraphicsSettingsSlot));
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
