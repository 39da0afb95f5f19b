// The internal calls of control IDs, focus, the copy buffer and the GUI pass.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public partial class GUIUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetControlID(int hint, int focus);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focus, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetPermanentControlID();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHotControl(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetDidGUIWindowsEatLastEvent(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetGUIDepth();
        static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The skins' managed instances (object: the skin class comes with the managed GUI).
        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_GetDefaultSkin();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_GetBuiltinSkin(int skin);
    }
}
