// Script log entries at three levels and logged exceptions, each with the
// context object's instance ID so that the entry can point at it, and the
// debug lines (accepted and not drawn in the player).
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Debug
    {
        const string kNullMessage = "Null";

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string msg, Object obj);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_LogException(Exception exception, Object obj);

        static string TextOf(object message) { return message != null ? message.ToString() : kNullMessage; }

        public static void LogMessage(object message) { Internal_Log(0, TextOf(message), null); }
        public static void LogMessageWithContext(object message, Object context) { Internal_Log(0, TextOf(message), context); }
        public static void LogLevel2(object message) { Internal_Log(2, TextOf(message), null); }
        // These forms take the message's own text: a null message throws.
        public static void LogLevel2WithContext(object message, Object context) { Internal_Log(2, message.ToString(), context); }
        public static void LogLevel1(object message) { Internal_Log(1, message.ToString(), null); }
        public static void LogLevel1WithContext(object message, Object context) { Internal_Log(1, message.ToString(), context); }
        public static void LogExceptionNoContext(Exception exception) { Internal_LogException(exception, null); }
        public static void LogExceptionWithContext(Exception exception, Object context) { Internal_LogException(exception, context); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);

        public static void DrawLineFull(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }
        public static void DrawLineTimed(Vector3 start, Vector3 end, Color color, float duration) { DrawLineFull(start, end, color, duration, true); }
        public static void DrawLineCall(Vector3 start, Vector3 end, Color color) { DrawLineFull(start, end, color, 0f, true); }
        public static void DrawLineWhite(Vector3 start, Vector3 end) { DrawLineFull(start, end, Color.white, 0f, true); }
        public static void DrawRayFull(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest)
        {
            DrawLineFull(start, start + dir, color, duration, depthTest);
        }
        public static void DrawRayTimed(Vector3 start, Vector3 dir, Color color, float duration) { DrawRayFull(start, dir, color, duration, true); }
        public static void DrawRayColored(Vector3 start, Vector3 dir, Color color) { DrawRayFull(start, dir, color, 0f, true); }
        public static void DrawRayWhite(Vector3 start, Vector3 dir) { DrawRayFull(start, dir, Color.white, 0f, true); }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Break();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DebugBreak();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearDeveloperConsole();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void OpenConsoleFile();
        public static extern bool developerConsoleVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
