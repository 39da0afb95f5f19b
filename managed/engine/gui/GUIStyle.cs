// A GUI style: the look of a control, held in native memory that this object
// owns from its constructor to its finalizer. Its states and edge offsets are
// wrappers made on first read that point into the style's own record.
// Drawing and measuring come with the immediate-mode GUI.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Threading;

namespace QortaEngine
{
    // The argument records of the native draws, field for field.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover, isActive, on, hasKeyboardFocus;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPos, lastPos;
        public Color cursorColor, selectionColor;
        public int isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
    }

    // What the engine's Internal_GetLayoutValues fills, field for field.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_StyleLayoutValues
    {
        public float fixedWidth, fixedHeight;
        public int stretchWidth, stretchHeight, wordWrap, imagePosition;
        public int marginLeft, marginRight, marginTop, marginBottom;
        public int paddingLeft, paddingRight, paddingTop, paddingBottom;
    }

    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        [NonSerialized] internal IntPtr m_Ptr;
        [NonSerialized] GUIStyleState[] m_States = new GUIStyleState[8];
        [NonSerialized] RectOffset m_Border;
        [NonSerialized] RectOffset m_Padding;
        [NonSerialized] RectOffset m_Margin;
        [NonSerialized] RectOffset m_Overflow;
        [NonSerialized] Font m_FontInternal;

        static GUIStyle s_None;

        public GUIStyle() { Init(); }

        // The style that draws nothing, shared.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        public GUIStyle(GUIStyle other) { InitCopy(other); }

        ~GUIStyle()
        {
            Cleanup();
            m_Ptr = IntPtr.Zero;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitCopy(GUIStyle other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern IntPtr GetStyleStatePtr(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void AssignStyleState(int idx, IntPtr srcStyleState);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern IntPtr GetRectOffsetPtr(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void AssignRectOffset(int idx, IntPtr srcRectOffset);

        GUIStyleState StateOfSlot(int slot)
        {
            if (m_States[slot] == null)
                m_States[slot] = new GUIStyleState(this, GetStyleStatePtr(slot));
            return m_States[slot];
        }

        void SetStateOfSlot(int slot, GUIStyleState value) { AssignStyleState(slot, value.m_Ptr); }

        public GUIStyleState normal { get { return StateOfSlot(0); } set { SetStateOfSlot(0, value); } }
        public GUIStyleState hover { get { return StateOfSlot(1); } set { SetStateOfSlot(1, value); } }
        public GUIStyleState active { get { return StateOfSlot(2); } set { SetStateOfSlot(2, value); } }
        public GUIStyleState onNormal { get { return StateOfSlot(4); } set { SetStateOfSlot(4, value); } }
        public GUIStyleState onHover { get { return StateOfSlot(5); } set { SetStateOfSlot(5, value); } }
        public GUIStyleState onActive { get { return StateOfSlot(6); } set { SetStateOfSlot(6, value); } }
        public GUIStyleState focused { get { return StateOfSlot(3); } set { SetStateOfSlot(3, value); } }
        public GUIStyleState onFocused { get { return StateOfSlot(7); } set { SetStateOfSlot(7, value); } }

        RectOffset OffsetOfSlot(ref RectOffset cache, int slot)
        {
            if (cache == null)
                cache = new RectOffset(this, GetRectOffsetPtr(slot));
            return cache;
        }

        public RectOffset border { get { return OffsetOfSlot(ref m_Border, 0); } set { AssignRectOffset(0, value.m_Ptr); } }
        public RectOffset margin { get { return OffsetOfSlot(ref m_Margin, 1); } set { AssignRectOffset(1, value.m_Ptr); LayoutValuesChanged(); } }
        public RectOffset padding { get { return OffsetOfSlot(ref m_Padding, 2); } set { AssignRectOffset(2, value.m_Ptr); LayoutValuesChanged(); } }
        public RectOffset overflow { get { return OffsetOfSlot(ref m_Overflow, 3); } set { AssignRectOffset(3, value.m_Ptr); } }

        public int imagePosition
        {
            get { return LayoutValues.imagePosition; }
            set { Internal_SetImagePosition(value); LayoutValuesChanged(); }
        }
        public extern int alignment { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public bool wordWrap
        {
            get { return LayoutValues.wordWrap != 0; }
            set { Internal_SetWordWrap(value); LayoutValuesChanged(); }
        }
        public extern int clipping { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Vector2 contentOffset
        {
            get { Vector2 value; INTERNAL_get_contentOffset(out value); return value; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_contentOffset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_contentOffset(ref Vector2 value);

        internal Vector2 Internal_clipOffset
        {
            get { Vector2 value; INTERNAL_get_Internal_clipOffset(out value); return value; }
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_Internal_clipOffset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);

        public float fixedWidth
        {
            get { return LayoutValues.fixedWidth; }
            set { Internal_SetFixedWidth(value); LayoutValuesChanged(); }
        }
        public float fixedHeight
        {
            get { return LayoutValues.fixedHeight; }
            set { Internal_SetFixedHeight(value); LayoutValuesChanged(); }
        }
        public bool stretchWidth
        {
            get { return LayoutValues.stretchWidth != 0; }
            set { Internal_SetStretchWidth(value); LayoutValuesChanged(); }
        }
        public bool stretchHeight
        {
            get { return LayoutValues.stretchHeight != 0; }
            set { Internal_SetStretchHeight(value); LayoutValuesChanged(); }
        }

        // What the automatic layout reads of every style for every control,
        // kept on this side: one engine call fills it, and it holds until any
        // style's setter (or an offset inside a style, or a load into one)
        // moves the shared version on. Every reader goes through LayoutValues,
        // so no reader can see a value older than the last change. The
        // script-field reader moves it on the loading thread as well, so a
        // move is one atomic step (a lost one could bring the version back to
        // one a changed style kept), and 64 bits never come round again.
        static long s_LayoutVersion = 1;
        [NonSerialized] long m_LayoutVersion;
        internal static long layoutVersion { get { return Interlocked.Read(ref s_LayoutVersion); } }
        [NonSerialized] internal Internal_StyleLayoutValues m_LayoutValues;

        internal static void LayoutValuesChanged() { Interlocked.Increment(ref s_LayoutVersion); }

        internal Internal_StyleLayoutValues LayoutValues
        {
            get
            {
                KeepLayoutValues();
                return m_LayoutValues;
            }
        }

        // For the per-control paths, which then read m_LayoutValues in place.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal void KeepLayoutValues()
        {
            // The version is read once, before the record: a move made while
            // the record is read leaves these values older than it.
            long now = s_LayoutVersion;
            if (m_LayoutVersion != now)
            {
                Internal_GetLayoutValues(out m_LayoutValues);
                m_LayoutVersion = now;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetLayoutValues(out Internal_StyleLayoutValues values);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetImagePosition(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetWordWrap(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetFixedWidth(float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetFixedHeight(float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetStretchWidth(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetStretchHeight(bool value);
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TypefaceStyle fontStyle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool richText { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFontInternal(Font value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Font GetFontInternal();

        public Font font
        {
            get { return GetFontInternal(); }
            set { SetFontInternal(value); m_FontInternal = value; }
        }

        // After the native record changed under this object (a load), the
        // managed caches follow it.
        internal void RefreshObjectReferences()
        {
            LayoutValuesChanged();
            m_FontInternal = GetFontInternal();
            for (int slot = 0; slot < 8; ++slot)
                StateOfSlot(slot).RefreshBackground();
        }

        // The script-field reader calls this by name after it wrote a stored style into this one.
        internal void InternalOnAfterDeserialize() { RefreshObjectReferences(); }

        public override string ToString() { return string.Format("GUIStyle '{0}'", name); }

        // Whether text selections draw the keyboard focus.
        internal static bool ShowKeyboardFocus = true;

        public float LineHeightRounded { get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); } }

        public void DrawFlags(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            DrawContentFlags(position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }

        public void DrawTextFlags(Rect position, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            DrawContentFlags(position, GUIContent.TempText(text), isHover, isActive, on, hasKeyboardFocus);
        }

        public void DrawImageFlags(Rect position, Texture image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            DrawContentFlags(position, GUIContent.TempImage(image), isHover, isActive, on, hasKeyboardFocus);
        }

        public void DrawContentFlags(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            DrawArgs(position, content, isHover, isActive, on, hasKeyboardFocus);
        }

        // The content goes to the engine unchecked (it measures a null one as empty).
        void DrawArgs(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        // Hover, active and focus as the GUI state has them for the control.
        public void DrawForControl(Rect position, GUIContent content, int controlID) { DrawForControlOn(position, content, controlID, false); }

        public void DrawForControlOn(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogLevel2("A GUI style may not be drawn with a null GUIContent.");
                return;
            }
            INTERNAL_CALL_Internal_Draw2(m_Ptr, ref position, content, controlID, on);
        }

        internal void DrawPrefixLabel(Rect position, GUIContent content, int controlID)
        {
            if (content == null)
            {
                Debug.LogLevel2("A GUI style may not be drawn with a null GUIContent.");
                return;
            }
            INTERNAL_CALL_Internal_DrawPrefixLabel(m_Ptr, ref position, content, controlID, false);
        }

        // Shown in the first half of each flash cycle after the flash offset; always at speed 0.
        static Color CursorColor()
        {
            GUISettings settings = GUISkin.Current != null ? GUISkin.Current.SkinSettings : new GUISettings();
            float speed = settings.CaretBlinkSpeed;
            float phase = ((Time.realtimeSinceStartup - Internal_GetCursorFlashOffset()) % speed) / speed;
            return speed == 0f || phase < 0.5f ? settings.CaretColor : new Color(0f, 0f, 0f, 0f);
        }

        public void DrawCursor(Rect position, GUIContent content, int controlID, int Character)
        {
            if (Event.current.type != GUIEventKind.Paint)
                return;
            Color cursorColor = CursorColor();
            INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content, Character, ref cursorColor);
        }

        internal void DrawWithTextSelectionImpl(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                                int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = CursorColor();
            arguments.selectionColor = GUISkin.Current != null ? GUISkin.Current.SkinSettings.SelectionHighlightColor : new GUISettings().SelectionHighlightColor;
            arguments.isHover = position.ContainsPoint(Event.current.mousePosition) ? 1 : 0;
            arguments.isActive = controlID == GUIUtility.hotControl ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = controlID == GUIUtility.keyboardControl && ShowKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        public void DrawWithTextSelectionShort(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter)
        {
            DrawWithTextSelectionImpl(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        public Vector2 CursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 ret;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content, cursorStringIndex, out ret);
            return ret;
        }

        public int CursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content, ref cursorPixelPosition);
        }

        internal int CharactersFitting(string text, float width)
        {
            return Internal_GetNumCharactersThatFitWithinWidth(m_Ptr, text, width);
        }

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 ret;
            Internal_CalcSize(m_Ptr, content, out ret);
            return ret;
        }

        // The outer size of a content size: fixed sizes win, else the padding is added and rounded up.
        public Vector2 CalcScreenSize(Vector2 contentSize)
        {
            Internal_StyleLayoutValues values = LayoutValues;
            return new Vector2(values.fixedWidth != 0f ? values.fixedWidth : Mathf.Ceil(contentSize.x + values.paddingLeft + values.paddingRight),
                               values.fixedHeight != 0f ? values.fixedHeight : Mathf.Ceil(contentSize.y + values.paddingTop + values.paddingBottom));
        }

        public float CalcHeight(GUIContent content, float width) { return Internal_CalcHeight(m_Ptr, content, width); }

        public bool HeightDependsOnWidth
        {
            get
            {
                KeepLayoutValues();
                return m_LayoutValues.fixedHeight == 0f && m_LayoutValues.wordWrap != 0 && m_LayoutValues.imagePosition != 2;
            }
        }

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content, out minWidth, out maxWidth);
        }

        // A style by name from the current skin; without one, the error style.
        public static implicit operator GUIStyle(string str)
        {
            if (GUISkin.Current == null)
            {
                Debug.LogLevel2("A GUI style can be named only while a skin is current (inside OnGUI).");
                return GUISkin.ErrorStyle;
            }
            return GUISkin.Current.GetStyle(str);
        }

        // Measuring against the current GUI state; the public face comes with the managed GUI.
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDefaultFont(Font dFont);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 ret);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetNumCharactersThatFitWithinWidth(IntPtr target, string text, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 ret);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth, out float maxWidth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawPrefixLabel(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos, ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);
    }
}
