// A window laid out automatically: the engine's window pass calls RunWindow,
// which sets the window's top group up on the layout event and rewinds it on
// the others before the script's window function runs.
namespace QortaEngine
{
    internal sealed class GUILayoutWindowCall
    {
        public GUIWindowFunction windowFunction;
        public GUILayoutHint[] hints;
        public GUIStyle windowStyle;
        public Rect windowRect;

        public GUILayoutWindowCall(GUIWindowFunction windowFunction, Rect screenRect, GUIContent content, GUILayoutHint[] hints, GUIStyle style)
        {
            this.windowFunction = windowFunction;
            windowRect = screenRect;
            this.hints = hints;
            windowStyle = style;
        }

        public void RunWindow(int windowId)
        {
            GUILayoutItemGroup g = GUILayoutUtility.CurrentGroup;
            if (Event.current.type == GUIEventKind.LayoutPass)
            {
                g.resetOrigin = true;
                g.placedRect = windowRect;
                if (hints != null)
                    g.ApplyHints(hints);
                g.isWindowTop = true;
                g.ownerWindowId = windowId;
                g.itemStyle = windowStyle;
            }
            else
            {
                g.RewindCursor();
            }
            windowFunction(windowId);
        }
    }
}
