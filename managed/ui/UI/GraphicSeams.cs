// What a graphic hands to the parts of the UI system that come with the
// controls and the layout: the cross-fade runner and the layout rebuild mark.
// Without a runner a fade tweens on the graphic itself; an empty layout slot
// hands the mark to the layout rebuild job.
using System;

namespace QortaEngine.UI
{
    // A colour fade of a canvas renderer: channels 0 all four, 1 colour only, 2 alpha only.
    public struct GraphicFade
    {
        public CanvasRenderer renderer;
        public Color startColor;
        public Color targetColor;
        public int channels;
        public float durationSeconds;
        public bool ignoresTimeScale;

        public bool hasTarget { get { return renderer != null; } }

        public void ApplyProgress(float fraction)
        {
            if (!hasTarget)
                return;
            Color c = Color.Lerp(startColor, targetColor, fraction);
            if (channels == 2)
            {
                c.r = startColor.r;
                c.g = startColor.g;
                c.b = startColor.b;
            }
            else if (channels == 1)
                c.a = startColor.a;
            renderer.SetColor(c);
        }
    }

    public static class GraphicFadeSlots
    {
        // Takes the fade instead of the graphic's own colour tween (tests watch
        // fades through it); no script can set it.
        internal static Action<Graphic, GraphicFade> runner;

        public static void Run(Graphic host, GraphicFade fade)
        {
            if (runner != null)
                runner(host, fade);
            else if (host == null)
                fade.ApplyProgress(1f);
            else
                host.RunColorTween(fade);
        }
    }

    public static class LayoutRebuildSlots
    {
        // Takes the graphics' layout marks instead of the layout system (tests
        // watch marks through it); no script can set it.
        internal static Action<RectTransform> marker;

        public static void MarkForRebuild(RectTransform rect)
        {
            if (marker != null)
                marker(rect);
            else
                LayoutRebuildJob.MarkForRebuild(rect);
        }
    }

    // Told when a graphic on the same object is enabled or disabled.
    public interface IGraphicToggleListener
    {
        void OnGraphicToggled();
    }

    // May replace the material a graphic on the same object renders with.
    public interface IRenderMaterialFilter
    {
        Material FilterMaterial(Material material);
    }

    // Rewrites a graphic's quad list in place after it is filled.
    public interface IVertexEffect
    {
        void RewriteVertices(System.Collections.Generic.List<UIVertex> vertices);
    }

    // A mask component: whether it masks now.
    public interface IMaskProvider
    {
        bool IsMaskInEffect();
    }

    // A graphic below a mask, told when the mask changes.
    public interface IMaskClient
    {
        void OnParentMaskChanged();
    }
}
