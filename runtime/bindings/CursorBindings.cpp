// Internal call of the managed Cursor: the game's cursor texture and hotspot.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/player/CursorState.h"

namespace
{
// The mode only matters where the system draws the cursor; here the cursor
// state records the texture and hotspot. A null or destroyed texture selects
// the default cursor.
void Cursor_INTERNAL_CALL_SetCursor(MonoObject* texture, const Vector2f* hotspot, int /*cursorMode*/)
{
    const Texture2D* image = ScriptingObjectTo<Texture2D>(texture, kClassTexture2D);
    CursorStateInstance().SetCursor(image, hotspot->x, hotspot->y);
}

const InternalCallRow kCursorRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Cursor::INTERNAL_CALL_SetCursor", &Cursor_INTERNAL_CALL_SetCursor),
};
} // namespace

InternalCallGroup CursorBindingRows() { return MakeInternalCallGroup(kCursorRows); }
