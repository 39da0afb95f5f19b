// The classes that every shader-asset test program registers besides shaders.
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

#include "runtime/settings/PlayerSettings.h"
#include "runtime/shaders/Material.h"

void ProceduralMaterialStandIn::RegisterClass()
{
    RegisterClassWithBase(Qorta::Material::kProceduralClassID, Qorta::Material::kClassID,
                          Qorta::Material::RegisterClass, "ProceduralMaterial", sizeof(ProceduralMaterialStandIn),
                          Produce, false);
}

void ShaderAssetTest::RegisterMoreClasses()
{
    RegisterClass_Material();
    RegisterClassCallbacks(Qorta::Material::kProceduralClassID, ProceduralMaterialStandIn::RegisterClass, nullptr,
                           nullptr, nullptr);
    RegisterClass_PlayerSettings();
}
