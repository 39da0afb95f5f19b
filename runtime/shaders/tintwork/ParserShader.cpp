// Construction helpers of the parse tree's records.
#include "runtime/shaders/tintwork/ParserShader.h"

#include "runtime/core/utility/StringUtility.h"

namespace Tintwork
{
// Fills two kinds of parse tree record: channel bindings, kept as a source table plus bit masks,
// and a property, whose attributes are sorted into flags and plain text.
void ParserChannelBindings::Bind(int channel, int target)
{
    source[target] = channel;
    targetMask |= 1u << target;
    // Channel -1 has no bit, and shifting by a negative count is undefined.
    if (channel >= 0)
        sourceMask |= 1u << channel;
}

ParserProperty::ParserProperty(const char* propertyName, const char* propertyDescription, int propertyType,
                               const std::vector<std::string>& propertyAttributes)
    : name(propertyName), description(propertyDescription), type(propertyType)
{
    for (const std::string& attribute : propertyAttributes)
    {
        // "hideininspector" sets flag 1 and stays out of the list; "Toggle" is kept as text.
        if (CompareStringsIgnoreCase(attribute.c_str(), "HideInInspector") == 0)
            flags |= kParserPropertyHideInInspector;
        else if (CompareStringsIgnoreCase(attribute.c_str(), "PerRendererData") == 0)
            flags |= kParserPropertyPerRendererData;
        else
            attributes.push_back(attribute);
    }
}
} // namespace Tintwork
