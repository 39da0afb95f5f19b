// Calls of script methods by name that native code cannot make itself: the
// engine hands the target, the name and one argument over, and reflection
// finds the method and converts the argument.
using System;
using System.Reflection;

namespace QortaEngine
{
    internal static class SetupCoroutine
    {
        // Instance | Public | NonPublic | InvokeMethod
        const BindingFlags kInstanceMember = (BindingFlags)308;
        // Static | Public | NonPublic | InvokeMethod
        const BindingFlags kStaticMember = (BindingFlags)312;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, kInstanceMember, null, behaviour, arguments, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, kStaticMember, null, null, arguments, null, null, null);
        }
    }
}
