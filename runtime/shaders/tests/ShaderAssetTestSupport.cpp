// The classes that every shader-asset test program registers besides shaders.
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

#include "runtime/settings/PlayerSettings.h"
#include "runtime/shaders/Material.h"

void ShaderAssetTest::RegisterMoreClasses()
{
    RegisterClass_Material();
    RegisterClass_PlayerSettings();
}
