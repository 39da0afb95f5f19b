// The classes that every shader-asset test program registers besides shaders.
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

#include "runtime/settings/PlayerSettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"

// Enters the remaining asset classes' callbacks after SetUp has emptied the table and before
// RegisterAllClasses runs, because searches by class work from the derivation matrix made out of
// those callbacks.
void ShaderAssetTest::RegisterMoreClasses()
{
    RegisterClass_Material();
    RegisterClass_ProceduralMaterial();
    RegisterClass_ProceduralTexture();
    RegisterClass_SubstanceArchive();
    RegisterClass_PlayerSettings();
}
