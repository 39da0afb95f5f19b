// The mouse cursor's image.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public enum CursorDrawing { Auto = 0, ForceSoftware = 1 }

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
