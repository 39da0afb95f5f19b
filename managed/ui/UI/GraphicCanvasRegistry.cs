// The graphics of each canvas, so that a canvas's raycaster tests only its
// own. Entries are made on a canvas's first registration and never removed.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public class GraphicCanvasRegistry
    {
        static GraphicCanvasRegistry s_Singleton;
        static readonly IList<Graphic> s_NoGraphics = new List<Graphic>().AsReadOnly();

        readonly Dictionary<Canvas, IndexedList<Graphic>> m_GraphicsByCanvas = new Dictionary<Canvas, IndexedList<Graphic>>();

        protected GraphicCanvasRegistry() {}

        public static GraphicCanvasRegistry GetSingleton()
        {
            if (s_Singleton == null)
                s_Singleton = new GraphicCanvasRegistry();
            return s_Singleton;
        }

        public static void RegisterGraphicForCanvas(Canvas canvas, Graphic graphic)
        {
            if (canvas == null)
                return;
            Dictionary<Canvas, IndexedList<Graphic>> map = GetSingleton().m_GraphicsByCanvas;
            IndexedList<Graphic> graphics;
            if (map.TryGetValue(canvas, out graphics))
            {
                graphics.AddIfAbsent(graphic);
                return;
            }
            graphics = new IndexedList<Graphic>();
            graphics.AddIfAbsent(graphic);
            map.Add(canvas, graphics);
        }

        public static void UnregisterGraphicForCanvas(Canvas canvas, Graphic graphic)
        {
            if (canvas == null)
                return;
            IndexedList<Graphic> graphics;
            if (GetSingleton().m_GraphicsByCanvas.TryGetValue(canvas, out graphics))
                graphics.Remove(graphic);
        }

        public static IList<Graphic> GetGraphicsForCanvas(Canvas canvas)
        {
            if ((object)canvas == null)
                return s_NoGraphics;
            IndexedList<Graphic> graphics;
            if (GetSingleton().m_GraphicsByCanvas.TryGetValue(canvas, out graphics))
                return graphics;
            return s_NoGraphics;
        }
    }
}
