// The device's screens: the engine rebuilds the list whenever a screen comes
// or goes and announces the change one player-loop step later. Until the
// first rebuild the list holds one placeholder with no native screen.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Display
    {
        internal IntPtr nativeDisplay;

        public static Display[] displays;
        static Display s_MainDisplay;

        public delegate void DisplaysUpdatedHandler();
        public static event DisplaysUpdatedHandler displaysUpdated;

        static Display()
        {
            displays = new Display[] { new Display() };
            s_MainDisplay = displays[0];
            displaysUpdated = null;
        }

        internal Display() { nativeDisplay = IntPtr.Zero; }
        internal Display(IntPtr nativeDisplay) { this.nativeDisplay = nativeDisplay; }

        public static Display main { get { return s_MainDisplay; } }

        public int renderingWidth { get { int w, h; GetRenderingExtImpl(nativeDisplay, out w, out h); return w; } }
        public int renderingHeight { get { int w, h; GetRenderingExtImpl(nativeDisplay, out w, out h); return h; } }
        public int systemWidth { get { int w, h; GetSystemExtImpl(nativeDisplay, out w, out h); return w; } }
        public int systemHeight { get { int w, h; GetSystemExtImpl(nativeDisplay, out w, out h); return h; } }

        public RenderBuffer colorBuffer
        {
            get { RenderBuffer color, depth; GetRenderingBuffersImpl(nativeDisplay, out color, out depth); return color; }
        }

        public RenderBuffer depthBuffer
        {
            get { RenderBuffer color, depth; GetRenderingBuffersImpl(nativeDisplay, out color, out depth); return depth; }
        }

        public void Activate() { ActivateDisplayImpl(nativeDisplay); }
        public void SetRenderingResolution(int w, int h) { SetRenderingResolutionImpl(nativeDisplay, w, h); }

        // Entered by the engine with the connected screens, the built-in one
        // first. An empty list is refused before anything changes: the main
        // display would otherwise be left pointing into the old list.
        static void RecreateDisplayList(IntPtr[] nativeDisplay)
        {
            if (nativeDisplay.Length == 0)
                throw new IndexOutOfRangeException("A display list needs at least one display");
            Display[] list = new Display[nativeDisplay.Length];
            displays = list;
            for (int i = 0; i < nativeDisplay.Length; ++i)
                list[i] = new Display(nativeDisplay[i]);
            s_MainDisplay = list[0];
        }

        // Entered by the engine once per step after one or more rebuilds.
        static void FireDisplaysUpdated()
        {
            DisplaysUpdatedHandler handlers = displaysUpdated;
            if (handlers != null)
                handlers();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color, out RenderBuffer depth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ActivateDisplayImpl(IntPtr nativeDisplay);
    }
}
