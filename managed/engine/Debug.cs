// Script log entries: each level becomes the engine's log mode, with the
// context object's instance ID so that the entry can point at it.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Debug
    {
        const string kNullMessage = "Null";

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string msg, Object obj);

        static string TextOf(object message) { return message != null ? message.ToString() : kNullMessage; }

        public static void Log(object message) { Internal_Log(0, TextOf(message), null); }
        public static void Log(object message, Object context) { Internal_Log(0, TextOf(message), context); }
        public static void LogError(object message) { Internal_Log(2, TextOf(message), null); }
        // These forms take the message's own text: a null message throws.
        public static void LogError(object message, Object context) { Internal_Log(2, message.ToString(), context); }
        public static void LogWarning(object message) { Internal_Log(1, message.ToString(), null); }
        public static void LogWarning(object message, Object context) { Internal_Log(1, message.ToString(), context); }
    }
}
