// Metal source to OpenGL ES 3.00.
#include "platform/gpu/metal/MetalShaderTranslator.h"

std::string MetalShaderBlockName(MTLFunctionType type, uint32_t index)
{
    return (type == MTLFunctionTypeVertex ? "mtl_vbuf" : "mtl_fbuf") + std::to_string(index);
}

std::string MetalShaderTextureName(MTLFunctionType type, uint32_t index)
{
    return (type == MTLFunctionTypeVertex ? "mtl_vtex" : "mtl_ftex") + std::to_string(index);
}

MetalTranslation TranslateMetalSource(const std::string&)
{
    MetalTranslation result;
    result.errorLine = 1;
    result.error = "not translated yet";
    return result;
}
