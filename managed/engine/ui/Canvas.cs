// The root of retained UI drawing; the engine batches and draws what its
// canvas renderers hand over. Before canvases render each frame the engine
// calls SendWillRenderCanvases, which raises canvasesWillRender.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Canvas : Behaviour
    {
        public delegate void CanvasesWillRenderHandler();

        static CanvasesWillRenderHandler s_WillRender;

        public static event CanvasesWillRenderHandler canvasesWillRender
        {
            add { s_WillRender = (CanvasesWillRenderHandler)System.Delegate.Combine(s_WillRender, value); }
            remove { s_WillRender = (CanvasesWillRenderHandler)System.Delegate.Remove(s_WillRender, value); }
        }

        static bool s_SendingWillRender;

        // A handler that asks for the canvases again (RefreshCanvasesNow, or a
        // camera rendered on demand) would raise the event inside itself
        // until the stack ran out: the nested call is refused.
        static void SendWillRenderCanvases()
        {
            if (s_WillRender == null)
                return;
            if (s_SendingWillRender)
            {
                Debug.LogLevel2("The canvases were asked to get ready for rendering while they were getting ready; the nested call was refused.");
                return;
            }
            s_SendingWillRender = true;
            try
            {
                s_WillRender();
            }
            finally
            {
                s_SendingWillRender = false;
            }
        }

        public static void RefreshCanvasesNow() { SendWillRenderCanvases(); }

        public extern CanvasRenderMode renderMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool isRootCanvas { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Camera worldCamera
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public Rect pixelRect { get { Rect value; INTERNAL_get_pixelRect(out value); return value; } }
        public extern float scaleFactor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern float referencePixelsPerUnit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool overridePixelPerfect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool pixelPerfect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern float planeDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int renderOrder { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool overrideSorting
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int sortingLayerID
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern string sortingLayerName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Material GetDefaultCanvasMaterial();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Material GetDefaultCanvasTextMaterial();

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelRect(out Rect value);
    }
}
