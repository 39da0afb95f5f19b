// The static class scripts draw immediate-mode controls with, from their GUI
// methods, at explicit rectangles: the GUI's colours, flags, matrix, tooltip
// and skin, and the simple controls (label, box, button, repeat button,
// toggle, textures). Labels, buttons and toggles are native; the rest is
// built here on styles, events and control IDs.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    // How a texture fills a rectangle of another aspect.
    public enum GUIImageScaleMode
    {
        StretchToRect = 0,
        CropToAspect = 1,
        FitInsideRect = 2,
    }

    // The argument record of Graphics.DrawTexture, field for field.
    [StructLayout(LayoutKind.Sequential)]
    internal struct GUIDrawTextureArgs
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }

    public partial class GUI
    {
        static float s_ScrollStepSize;
        static int s_HotTextField;
        static readonly int s_BoxHash;
        static readonly int s_RepeatButtonHash;
        static readonly int s_ToggleHash;
        static readonly int s_ButtonGridHash;
        static readonly int s_SliderHash;
        static readonly int s_BeginGroupHash;
        static readonly int s_ScrollviewHash;
        internal static int ScrollControlId;
        internal static Stack<object> ScrollViewStack;
        static DateTime s_NextScrollStepTime;
        static int s_ScrollSide;
        static GUISkin s_Skin;
        internal static Rect s_ToolTipRect;

        static GUI()
        {
            s_ScrollStepSize = 10f;
            s_HotTextField = -1;
            s_BoxHash = "Box".GetHashCode();
            s_RepeatButtonHash = "repeatButton".GetHashCode();
            s_ToggleHash = "Toggle".GetHashCode();
            s_ButtonGridHash = "ButtonGrid".GetHashCode();
            s_SliderHash = "Slider".GetHashCode();
            s_BeginGroupHash = "BeginGroup".GetHashCode();
            s_ScrollviewHash = "scrollView".GetHashCode();
            ScrollViewStack = new Stack<object>();
            s_NextScrollStepTime = SystemClock.now;
            // Code outside the GUI (the GUI scaler) reads and writes the matrix through these.
            GUIMatrixSlots.get = () => matrix;
            GUIMatrixSlots.set = value => matrix = value;
        }

        internal static float ScrollStepSize { get { return s_ScrollStepSize; } set { s_ScrollStepSize = value; } }
        internal static int HotTextField { get { return s_HotTextField; } set { s_HotTextField = value; } }
        internal static DateTime scrollRepeatTime { get { return s_NextScrollStepTime; } set { s_NextScrollStepTime = value; } }
        internal static int sliderSide { get { return s_ScrollSide; } set { s_ScrollSide = value; } }
        internal static int toggleHash { get { return s_ToggleHash; } }
        internal static int buttonGridHash { get { return s_ButtonGridHash; } }
        internal static int sliderHash { get { return s_SliderHash; } }
        internal static int beginGroupHash { get { return s_BeginGroupHash; } }
        internal static int scrollviewHash { get { return s_ScrollviewHash; } }

        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        public static Color backgroundColor
        {
            get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        public static Color contentColor
        {
            get { Color value; INTERNAL_get_contentColor(out value); return value; }
            set { INTERNAL_set_contentColor(ref value); }
        }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        // Never null: no tooltip reads as the empty string.
        public static string tooltip
        {
            get { return Internal_GetTooltip() ?? string.Empty; }
            set { Internal_SetTooltip(value); }
        }

        protected static string mouseTooltip { get { return Internal_GetMouseTooltip(); } }

        // The skin without the pass check, for callers whose next step checks.
        internal static GUISkin skinOfPass { get { return s_Skin; } }

        // Only inside a GUI pass; null (or a destroyed skin) puts the default skin back.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.RequireInsideGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.RequireInsideGUI();
                if (value == null)
                    value = DefaultSkin();
                s_Skin = value;
                value.MakeCurrent();
            }
        }

        // The engine's default skin; when it has none loaded, one made in
        // memory with plain styles, so controls still work.
        static GUISkin s_FallbackSkin;

        static GUISkin DefaultSkin()
        {
            GUISkin skin = GUIUtility.DefaultSkin();
            if (skin != null)
                return skin;
            if (s_FallbackSkin == null)
            {
                s_FallbackSkin = ScriptableObject.CreateInstance<GUISkin>();
                s_FallbackSkin.hideFlags = HideFlags.HiddenNeverSaved;
                s_FallbackSkin.Apply();
            }
            return s_FallbackSkin;
        }

        public static void LabelTextDefaultStyle(Rect position, string text) { LabelContentWithStyle(position, GUIContent.TempText(text), skin.LabelStyle); }
        public static void LabelImageDefaultStyle(Rect position, Texture image) { LabelContentWithStyle(position, GUIContent.TempImage(image), skin.LabelStyle); }
        public static void LabelContentDefaultStyle(Rect position, GUIContent content) { LabelContentWithStyle(position, content, skin.LabelStyle); }
        public static void LabelTextWithStyle(Rect position, string text, GUIStyle style) { LabelContentWithStyle(position, GUIContent.TempText(text), style); }
        public static void LabelImageWithStyle(Rect position, Texture image, GUIStyle style) { LabelContentWithStyle(position, GUIContent.TempImage(image), style); }
        public static void LabelContentWithStyle(Rect position, GUIContent content, GUIStyle style) { DoLabel(position, content, style.m_Ptr); }

        static void DoLabel(Rect position, GUIContent content, IntPtr style) { INTERNAL_CALL_DoLabel(ref position, content, style); }

        public static void BoxTextDefaultStyle(Rect position, string text) { BoxContentWithStyle(position, GUIContent.TempText(text), skin.BoxStyle); }
        public static void BoxImageDefaultStyle(Rect position, Texture image) { BoxContentWithStyle(position, GUIContent.TempImage(image), skin.BoxStyle); }
        public static void BoxContentDefaultStyle(Rect position, GUIContent content) { BoxContentWithStyle(position, content, skin.BoxStyle); }
        public static void BoxTextWithStyle(Rect position, string text, GUIStyle style) { BoxContentWithStyle(position, GUIContent.TempText(text), style); }
        public static void BoxImageWithStyle(Rect position, Texture image, GUIStyle style) { BoxContentWithStyle(position, GUIContent.TempImage(image), style); }

        public static void BoxContentWithStyle(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireInsideGUI();
            int id = GUIUtility.GetControlID(s_BoxHash, GUIFocusMode.Unfocusable);
            if (Event.current.type == GUIEventKind.Paint)
                style.DrawForControl(position, content, id);
        }

        public static bool ButtonTextDefaultStyle(Rect position, string text) { return ButtonContentWithStyle(position, GUIContent.TempText(text), skin.ButtonStyle); }
        public static bool ButtonImageDefaultStyle(Rect position, Texture image) { return ButtonContentWithStyle(position, GUIContent.TempImage(image), skin.ButtonStyle); }
        public static bool ButtonContentDefaultStyle(Rect position, GUIContent content) { return ButtonContentWithStyle(position, content, skin.ButtonStyle); }
        public static bool ButtonTextWithStyle(Rect position, string text, GUIStyle style) { return ButtonContentWithStyle(position, GUIContent.TempText(text), style); }
        public static bool ButtonImageWithStyle(Rect position, Texture image, GUIStyle style) { return ButtonContentWithStyle(position, GUIContent.TempImage(image), style); }
        public static bool ButtonContentWithStyle(Rect position, GUIContent content, GUIStyle style) { return DoButton(position, content, style.m_Ptr); }

        static bool DoButton(Rect position, GUIContent content, IntPtr style) { return INTERNAL_CALL_DoButton(ref position, content, style); }

        public static bool RepeatButtonTextDefaultStyle(Rect position, string text) { return RepeatButtonWithFocus(position, GUIContent.TempText(text), skin.ButtonStyle, GUIFocusMode.Ordinary); }
        public static bool RepeatButtonImageDefaultStyle(Rect position, Texture image) { return RepeatButtonWithFocus(position, GUIContent.TempImage(image), skin.ButtonStyle, GUIFocusMode.Ordinary); }
        public static bool RepeatButtonContentDefaultStyle(Rect position, GUIContent content) { return RepeatButtonWithFocus(position, content, skin.ButtonStyle, GUIFocusMode.Ordinary); }
        public static bool RepeatButtonTextWithStyle(Rect position, string text, GUIStyle style) { return RepeatButtonWithFocus(position, GUIContent.TempText(text), style, GUIFocusMode.Ordinary); }
        public static bool RepeatButtonImageWithStyle(Rect position, Texture image, GUIStyle style) { return RepeatButtonWithFocus(position, GUIContent.TempImage(image), style, GUIFocusMode.Ordinary); }
        public static bool RepeatButtonContentWithStyle(Rect position, GUIContent content, GUIStyle style) { return RepeatButtonWithFocus(position, content, style, GUIFocusMode.Ordinary); }

        // True on every repaint while held with the pointer inside; a release
        // outside the rectangle is no click.
        static bool RepeatButtonWithFocus(Rect position, GUIContent content, GUIStyle style, GUIFocusMode focusType)
        {
            GUIUtility.RequireInsideGUI();
            int id = GUIUtility.ControlIdHintRect(s_RepeatButtonHash, focusType, position);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case GUIEventKind.PointerDown:
                    if (position.ContainsPoint(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        e.Use();
                    }
                    return false;
                case GUIEventKind.PointerUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    return position.ContainsPoint(e.mousePosition);
                case GUIEventKind.Paint:
                    style.DrawForControl(position, content, id);
                    return id == GUIUtility.hotControl && position.ContainsPoint(e.mousePosition);
                default:
                    return false;
            }
        }

        public static bool ToggleTextDefaultStyle(Rect position, bool value, string text) { return ToggleContentWithStyle(position, value, GUIContent.TempText(text), skin.ToggleStyle); }
        public static bool ToggleImageDefaultStyle(Rect position, bool value, Texture image) { return ToggleContentWithStyle(position, value, GUIContent.TempImage(image), skin.ToggleStyle); }
        public static bool ToggleContentDefaultStyle(Rect position, bool value, GUIContent content) { return ToggleContentWithStyle(position, value, content, skin.ToggleStyle); }
        public static bool ToggleTextWithStyle(Rect position, bool value, string text, GUIStyle style) { return ToggleContentWithStyle(position, value, GUIContent.TempText(text), style); }
        public static bool ToggleImageWithStyle(Rect position, bool value, Texture image, GUIStyle style) { return ToggleContentWithStyle(position, value, GUIContent.TempImage(image), style); }

        public static bool ToggleContentWithStyle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            return ToggleWithId(position, GUIUtility.ControlIdHintRect(s_ToggleHash, GUIFocusMode.Ordinary, position), value, content, style);
        }

        internal static bool ToggleWithId(Rect position, int id, bool value, GUIContent content, GUIStyle style)
        {
            return DoToggle(position, id, value, content, style.m_Ptr);
        }

        static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }

        public static void DrawTextureDefault(Rect position, Texture image) { DrawTextureFull(position, image, GUIImageScaleMode.StretchToRect, true, 0f); }
        public static void DrawTextureScaled(Rect position, Texture image, GUIImageScaleMode scaleMode) { DrawTextureFull(position, image, scaleMode, true, 0f); }
        public static void DrawTextureBlend(Rect position, Texture image, GUIImageScaleMode scaleMode, bool alphaBlend) { DrawTextureFull(position, image, scaleMode, alphaBlend, 0f); }

        // Aspect 0 takes the texture's own; a mode outside the three draws nothing.
        public static void DrawTextureFull(Rect position, Texture image, GUIImageScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != GUIEventKind.Paint)
                return;
            if (image == null)
            {
                Debug.LogLevel1("GUI.DrawTexture: the texture is null.");
                return;
            }
            if (imageAspect == 0f)
                imageAspect = (float)image.width / (float)image.height;
            GUIDrawTextureArgs arguments = new GUIDrawTextureArgs();
            arguments.texture = image;
            arguments.color = color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            if (!ScaledTextureRects(position, scaleMode, imageAspect, ref arguments.screenRect, ref arguments.sourceRect))
                return;
            Graphics.DrawTexture(ref arguments);
        }

        // The screen and source rectangles of a scaled texture; false (both
        // unchanged) for a mode outside the three. A comparison with a value
        // that is not a number takes the second branch.
        internal static bool ScaledTextureRects(Rect position, GUIImageScaleMode scaleMode, float imageAspect,
                                                ref Rect outScreenRect, ref Rect outSourceRect)
        {
            float destAspect = position.width / position.height;
            switch (scaleMode)
            {
                case GUIImageScaleMode.StretchToRect:
                    outScreenRect = position;
                    outSourceRect = new Rect(0f, 0f, 1f, 1f);
                    return true;
                case GUIImageScaleMode.CropToAspect:
                    outScreenRect = position;
                    if (destAspect > imageAspect)
                    {
                        float s = imageAspect / destAspect;
                        outSourceRect = new Rect(0f, (1f - s) * 0.5f, 1f, s);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outSourceRect = new Rect(0.5f - s * 0.5f, 0f, s, 1f);
                    }
                    return true;
                case GUIImageScaleMode.FitInsideRect:
                    outSourceRect = new Rect(0f, 0f, 1f, 1f);
                    if (destAspect > imageAspect)
                    {
                        float s = imageAspect / destAspect;
                        outScreenRect = new Rect(position.x + position.width * (1f - s) * 0.5f, position.y, s * position.width, position.height);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outScreenRect = new Rect(position.x, position.y + position.height * (1f - s) * 0.5f, position.width, s * position.height);
                    }
                    return true;
                default:
                    return false;
            }
        }

        public static void DrawTextureWithTexCoordsBlend(Rect position, Texture image, Rect texCoords) { DrawTextureWithTexCoordsFull(position, image, texCoords, true); }

        // The texture goes to the engine unchecked (it reports a null one).
        public static void DrawTextureWithTexCoordsFull(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != GUIEventKind.Paint)
                return;
            GUIDrawTextureArgs arguments = new GUIDrawTextureArgs();
            arguments.screenRect = position;
            arguments.texture = image;
            arguments.sourceRect = texCoords;
            arguments.color = color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            Graphics.DrawTexture(ref arguments);
        }


        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_contentColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTooltip(string value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetMouseTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetNameOfFocusedControl();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusControl(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InternalRepaintEditorWindow();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, Delegate func, GUIContent content,
                                                       GUIStyle style, object skin);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, Delegate func, GUIContent title,
                                                  GUIStyle style, object skin, bool forceRectOnLayout);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DragWindow(ref Rect position);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToFront(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToBack(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusWindow(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnfocusWindow();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_EndWindows();
        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InitializeGUIClipTexture();
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
