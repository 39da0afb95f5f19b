// The managed side of a GUI pass: control IDs, the hot and keyboard
// controls, per-control state, the guard that GUI calls happen inside a pass,
// and the three entry points the engine calls by name around every script GUI
// method (BeginGUI, EndGUI, EndGUIFromException).
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    // How a control takes part in keyboard focus when it asks for an ID.
    // Unfocusable requests never receive a pending control name.
    public enum GUIFocusMode
    {
        Ordinary = 0,
        KeyboardFocusable = 1,
        Unfocusable = 2,
    }

    // Thrown to leave the rest of a GUI method; the engine ends the pass normally.
    public sealed class GUIExitSignal : Exception
    {
        public GUIExitSignal() {}
    }

    public partial class GUIUtility
    {
        static int s_SkinMode;
        static int s_OriginalID;
        internal static Vector2 s_EditorScreenPointOffset = Vector2.zero;
        internal static bool s_HasKeyboardFocus = false;

        public static int ControlIdForFocus(GUIFocusMode focus) { return GetControlID(0, (int)focus); }

        public static int GetControlID(int hint, GUIFocusMode focus) { return GetControlID(hint, (int)focus); }

        public static int ControlIdForContent(GUIContent contents, GUIFocusMode focus) { return GetControlID(contents.Hash, (int)focus); }

        public static int ControlIdForRect(GUIFocusMode focus, Rect position) { return NextControlId(0, focus, position); }

        public static int ControlIdHintRect(int hint, GUIFocusMode focus, Rect position) { return NextControlId(hint, focus, position); }

        public static int ControlIdContentRect(GUIContent contents, GUIFocusMode focus, Rect position)
        {
            return NextControlId(contents.Hash, focus, position);
        }

        static int NextControlId(int hint, GUIFocusMode focus, Rect rect)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, (int)focus, ref rect);
        }

        public static object StateObject(Type t, int controlID) { return GuiStateObjectCache.GetStateObject(t, controlID); }

        public static object QueryStateObject(Type t, int controlID) { return GuiStateObjectCache.QueryStateObject(t, controlID); }

        public static int hotControl { get { return Internal_GetHotControl(); } set { Internal_SetHotControl(value); } }

        public static void ExitGUI() { throw new GUIExitSignal(); }

        internal static GUISkin DefaultSkin() { return Internal_GetDefaultSkin() as GUISkin; }

        internal static GUISkin BuiltinSkin(int skin) { return Internal_GetBuiltinSkin(skin) as GUISkin; }

        // The engine calls this before a script's GUI method.
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            GUI.skin = null;
            // A pass that threw or exited inside a scroll view never ended it;
            // no view is open as a pass begins.
            GUI.ScrollViewStack.Clear();
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectCacheForId(instanceID, false);
                GUILayoutUtility.BeginPass(instanceID);
            }
            GUI.changed = false;
        }

        // The engine calls this after the GUI method returned; the native pass
        // ends whatever the layout steps do.
        internal static void EndGUI(int layoutType)
        {
            try
            {
                if (Event.current != null && Event.current.type == GUIEventKind.LayoutPass)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.RunLayout();
                    else if (layoutType == 2)
                        GUILayoutUtility.RunLayoutFullScreen();
                }
                GUILayoutUtility.SelectCacheForId(s_OriginalID, false);
                GUIContent.ClearStaticCache();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // The engine calls this when the GUI method threw: an exit signal (or
        // one wrapped as the inner exception) ends the pass normally.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is GUIExitSignal) && !(exception.InnerException is GUIExitSignal))
                return false;
            Internal_ExitGUI();
            return true;
        }

        internal static int skinMode { get { return s_SkinMode; } }

        internal static int RequireInsideGUI()
        {
            int depth = Internal_GetGUIDepth();
            if (depth <= 0)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
            return depth;
        }

        public static Vector2 GuiPointToScreen(Vector2 guiPoint) { return GUIClip.UnclipPoint(guiPoint) + s_EditorScreenPointOffset; }

        internal static Rect GuiRectToScreen(Rect guiRect)
        {
            Vector2 point = GuiPointToScreen(new Vector2(guiRect.x, guiRect.y));
            guiRect.x = point.x;
            guiRect.y = point.y;
            return guiRect;
        }

        public static Vector2 ScreenPointToGui(Vector2 screenPoint) { return GUIClip.ClipPoint(screenPoint - s_EditorScreenPointOffset); }

        public static Rect ScreenRectToGui(Rect screenRect)
        {
            Vector2 point = ScreenPointToGui(new Vector2(screenRect.x, screenRect.y));
            screenRect.x = point.x;
            screenRect.y = point.y;
            return screenRect;
        }

        // The pivot is taken in absolute coordinates under an identity matrix.
        public static void RotateMatrixAboutPoint(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 matrix = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 point = GUIClip.UnclipPoint(pivotPoint);
            Matrix4x4 turn = Matrix4x4.FromTRSInternal(point, Quaternion.FromEulerDegrees(0f, 0f, angle), Vector3.one) *
                             Matrix4x4.FromTRSInternal(-point, Quaternion.identity, Vector3.one);
            GUI.matrix = turn * matrix;
        }

        // The pivot is taken under the current matrix.
        public static void ScaleMatrixAboutPoint(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 matrix = GUI.matrix;
            Vector2 point = GUIClip.UnclipPoint(pivotPoint);
            Matrix4x4 grow = Matrix4x4.FromTRSInternal(point, Quaternion.identity, new Vector3(scale.x, scale.y, 1f)) *
                             Matrix4x4.FromTRSInternal(-point, Quaternion.identity, Vector3.one);
            GUI.matrix = grow * matrix;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetControlID(int hint, int focus);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focus, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetPermanentControlID();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHotControl(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDidGUIWindowsEatLastEvent(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetGUIDepth();
        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The skins' managed instances (a GUISkin, or null when none is loaded).
        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_GetDefaultSkin();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_GetBuiltinSkin(int skin);
    }
}
