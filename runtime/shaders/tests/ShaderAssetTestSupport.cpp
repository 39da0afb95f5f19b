// The classes that every shader-asset test program registers besides shaders.
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

void ShaderAssetTest::RegisterMoreClasses() {}
