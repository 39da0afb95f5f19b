// The render state every shader text starts from.
#pragma once

namespace Tintwork
{
struct ParserScope;

// Writes the defaults into the scope's render state and sets its level of
// detail to 0: depth test LEqual with writes, back faces culled, blending
// One Zero, all colours written, stencil Always/Keep with masks 255, fog
// from the global fog properties, no program id.
void SetDefaultRenderState(ParserScope& scope);
} // namespace Tintwork
