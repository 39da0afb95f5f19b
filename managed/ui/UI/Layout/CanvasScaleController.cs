// Sits on a root canvas and works out, every frame, how many screen pixels a
// canvas unit covers and how many sprite pixels make one: by a fixed factor,
// by scaling a design resolution to the screen, or by keeping physical sizes
// through the screen's dots per inch. The canvas is written only on a change.
using System;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public enum CanvasScaleMode { FixedPixelSize = 0, ScaleWithTheScreenSize = 1, FixedPhysicalSize = 2 }
    public enum ScreenMatchRule { BlendWidthAndHeight = 0, Expand = 1, Shrink = 2 }
    public enum PhysicalMeasure { Centimetres = 0, Millimetres = 1, Inches = 2, Points = 3, Picas = 4 }

    public class CanvasScaleController : UIComponentBase
    {
        Canvas m_Canvas;
        [SerializeField] protected CanvasScaleMode m_ScaleMode = CanvasScaleMode.FixedPixelSize;
        [SerializeField] protected float m_ReferencePixelDensity = 100f;
        [SerializeField] protected float m_ScaleFactor = 1f;
        [SerializeField] protected Vector2 m_DesignResolution = new Vector2(800f, 600f);
        [SerializeField] protected ScreenMatchRule m_MatchRule = ScreenMatchRule.BlendWidthAndHeight;
        [SerializeField] protected float m_MatchBlend;
        [SerializeField] protected PhysicalMeasure m_PhysicalMeasure = PhysicalMeasure.Points;
        [SerializeField] protected float m_AssumedScreenDpi = 96f;
        [SerializeField] protected float m_SpriteDesignDpi = 96f;
        [SerializeField] protected float m_WorldPixelDensity = 1f;
        float m_LastScaleFactor = 1f;
        float m_LastReferencePixelDensity = 100f;

        public CanvasScaleMode scaleMode { get { return m_ScaleMode; } set { m_ScaleMode = value; } }
        public float referencePixelDensity { get { return m_ReferencePixelDensity; } set { m_ReferencePixelDensity = value; } }
        public float scaleFactor { get { return m_ScaleFactor; } set { m_ScaleFactor = value; } }
        public Vector2 designResolution { get { return m_DesignResolution; } set { m_DesignResolution = value; } }
        public ScreenMatchRule matchRule { get { return m_MatchRule; } set { m_MatchRule = value; } }
        public float matchBlend { get { return m_MatchBlend; } set { m_MatchBlend = value; } }
        public PhysicalMeasure physicalMeasure { get { return m_PhysicalMeasure; } set { m_PhysicalMeasure = value; } }
        public float assumedScreenDpi { get { return m_AssumedScreenDpi; } set { m_AssumedScreenDpi = value; } }
        public float spriteDesignDpi { get { return m_SpriteDesignDpi; } set { m_SpriteDesignDpi = value; } }
        public float worldPixelDensity { get { return m_WorldPixelDensity; } set { m_WorldPixelDensity = value; } }

        protected virtual void RefreshFixedPhysicalSize()
        {
            float dpi = Screen.dpi;
            if (dpi == 0f)
                dpi = m_AssumedScreenDpi;
            float perInch = PerInch(m_PhysicalMeasure);
            ApplyScaleFactor(dpi / perInch);
            ApplyReferencePixelDensity(m_ReferencePixelDensity * perInch / m_SpriteDesignDpi);
        }

        static float PerInch(PhysicalMeasure measure)
        {
            switch (measure)
            {
                case PhysicalMeasure.Centimetres: return 2.54f;
                case PhysicalMeasure.Millimetres: return 25.4f;
                case PhysicalMeasure.Inches: return 1f;
                case PhysicalMeasure.Points: return 72f;
                case PhysicalMeasure.Picas: return 6f;
                default: return 1f;
            }
        }

        protected virtual void RefreshScaleWithScreen()
        {
            float w = Screen.width, h = Screen.height;
            float scale = 0f;
            switch (m_MatchRule)
            {
                case ScreenMatchRule.BlendWidthAndHeight:
                {
                    double lw = Math.Log(w / m_DesignResolution.x) / Math.Log(2.0);
                    double lh = Math.Log(h / m_DesignResolution.y) / Math.Log(2.0);
                    double t = Mathf.Clamp(m_MatchBlend, 0f, 1f);
                    scale = (float)Math.Pow(2.0, lw + (lh - lw) * t);
                    break;
                }
                case ScreenMatchRule.Expand:
                    scale = Math.Min(w / m_DesignResolution.x, h / m_DesignResolution.y);
                    break;
                case ScreenMatchRule.Shrink:
                    scale = Math.Max(w / m_DesignResolution.x, h / m_DesignResolution.y);
                    break;
            }
            ApplyScaleFactor(scale);
            ApplyReferencePixelDensity(m_ReferencePixelDensity);
        }

        protected virtual void RefreshFixedPixelSize()
        {
            ApplyScaleFactor(m_ScaleFactor);
            ApplyReferencePixelDensity(m_ReferencePixelDensity);
        }

        protected virtual void RefreshWorldCanvas()
        {
            ApplyScaleFactor(m_WorldPixelDensity);
            ApplyReferencePixelDensity(m_ReferencePixelDensity);
        }

        protected virtual void Refresh()
        {
            if (m_Canvas == null || !m_Canvas.isRootCanvas)
                return;
            if (m_Canvas.renderMode == CanvasRenderMode.WorldSpace)
            {
                RefreshWorldCanvas();
                return;
            }
            switch (m_ScaleMode)
            {
                case CanvasScaleMode.FixedPixelSize: RefreshFixedPixelSize(); break;
                case CanvasScaleMode.ScaleWithTheScreenSize: RefreshScaleWithScreen(); break;
                case CanvasScaleMode.FixedPhysicalSize: RefreshFixedPhysicalSize(); break;
            }
        }

        protected virtual void Update() { Refresh(); }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_Canvas = FindComponentTyped<Canvas>();
            Refresh();
        }

        protected override void OnDisable()
        {
            ApplyScaleFactor(1f);
            ApplyReferencePixelDensity(100f);
            base.OnDisable();
        }

        // A design resolution or sprite dpi of 0 (or one not a number) gives a
        // factor that is infinite or NaN: the canvas keeps what it had rather
        // than collapse to nothing.
        static bool Usable(float value) { return !float.IsNaN(value) && !float.IsInfinity(value); }

        // The inverse of the canvas's own smallest factor: a design resolution
        // under a ten-thousandth of the screen (1e-30 gives 1e33) is no design,
        // and its factor would throw every rectangle out past any screen.
        const float kLargestScaleFactor = 1e4f;

        protected void ApplyScaleFactor(float factor)
        {
            if (factor == m_LastScaleFactor || !Usable(factor) || factor > kLargestScaleFactor)
                return;
            if (m_Canvas != null)
                m_Canvas.scaleFactor = factor;
            m_LastScaleFactor = factor;
        }

        protected void ApplyReferencePixelDensity(float density)
        {
            if (density == m_LastReferencePixelDensity || !Usable(density))
                return;
            if (m_Canvas != null)
                m_Canvas.referencePixelsPerUnit = density;
            m_LastReferencePixelDensity = density;
        }
    }
}
