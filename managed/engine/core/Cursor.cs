// The mouse cursor's image.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    // Which draws the image: the system where it can, or the engine; the
    // cursor manager takes either alike.
    public enum CursorDrawing { Auto = 0, DrawnByEngine = 1 }

    public sealed class Cursor
    {
        // A null texture goes back to the default cursor.
        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorDrawing cursorMode)
        {
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }

        public static void SetCursor(Texture2D texture, CursorDrawing cursorMode)
        {
            Vector2 hotspot = new Vector2(0f, 0f);
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot, CursorDrawing cursorMode);
    }
}
