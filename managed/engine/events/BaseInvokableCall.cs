// A callable listener: a runtime delegate, or a stored listener once bound.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    public abstract class BaseInvokableCall
    {
        protected BaseInvokableCall() {}

        protected BaseInvokableCall(object target, MethodInfo function)
        {
            if (target == null)
                throw new ArgumentNullException("target");
            if (function == null)
                throw new ArgumentNullException("function");
        }

        public abstract void Invoke(object[] args);
        public abstract bool Find(object targetObj, MethodInfo method);

        protected static void ThrowOnInvalidArg<T>(object arg)
        {
            if (arg != null && !(arg is T))
                throw new ArgumentException(string.Format("Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}",
                    arg.GetType(), typeof(T)));
        }

        // An instance method whose target is gone is not called.
        protected static bool AllowInvoke(Delegate @delegate)
        {
            return @delegate.Method.IsStatic || @delegate.Target != null;
        }

        internal static void CheckArgumentCount(object[] args, int count)
        {
            if (args == null || args.Length != count)
                throw new ArgumentException("Passed argument 'args' is invalid size. Expected size is " + count);
        }
    }
}
