// Which vertex source channel may feed which program input.
#pragma once

namespace Tintwork
{
class ShaderErrors;

// Source channels 0 vertex, 1 normal, 2 color, 3 texcoord, 4 texcoord1,
// 5 tangent, -1 unknown; targets as in ParserChannelBindings. An invalid pair
// adds "Invalid channel binding (<source> to <target>)" (line 0) and is refused.
bool ValidateChannelBinding(int source, int target, ShaderErrors& errors);
// The same test without the error.
bool IsValidChannelBinding(int source, int target);
} // namespace Tintwork
