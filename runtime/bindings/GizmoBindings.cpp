// Internal calls of the managed Gizmos class. The player draws no gizmos:
// every call is accepted and ignored, and the state reads back as the
// defaults (white, the identity matrix).
#include "runtime/bindings/InternalCallTable.h"

namespace
{
// Stands behind the eight draw rows and the two setter rows. It declares no parameters because it
// reads nothing of what the managed side passes.
void Gizmos_CUSTOM_Nothing() {}

// The caller supplies room for four floats; alpha is 1 as well, so the color is opaque.
void Gizmos_CUSTOM_INTERNAL_get_color(float* color)
{
    for (int i = 0; i < 4; ++i)
        color[i] = 1.0f;
}

// Writes all sixteen floats of the caller's matrix.
void Gizmos_CUSTOM_INTERNAL_get_matrix(float* matrix)
{
    // The diagonal of a 4x4 matrix lies at 0, 5, 10 and 15, the multiples of 5: index 5 gets 1,
    // index 6 gets 0. Row or column order makes no difference.
    for (int i = 0; i < 16; ++i)
        matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// Setters share the empty function, so a set followed by a get still yields the defaults.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_CALL_DrawLine", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_CALL_DrawSphere", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_CALL_DrawCube", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_CALL_DrawIcon", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_CALL_DrawGUITexture", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_CALL_DrawFrustum", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_set_color", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_set_matrix", &Gizmos_CUSTOM_Nothing),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_get_color", &Gizmos_CUSTOM_INTERNAL_get_color),
    INTERNAL_CALL_ROW("QortaEngine.Gizmos::INTERNAL_get_matrix", &Gizmos_CUSTOM_INTERNAL_get_matrix),
};
} // namespace

InternalCallGroup GizmoBindingRows() { return MakeInternalCallGroup(kRows); }
