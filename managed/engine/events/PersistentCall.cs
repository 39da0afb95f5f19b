// A stored listener: target object, method name, stored argument, mode and
// call state. It is bound by reflection when its event first fires; a method
// or type that cannot be found binds to nothing rather than failing.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    [Serializable]
    public class PersistentCall
    {
        [SerializeField] Object m_Target;
        [SerializeField] string m_MethodName;
        [SerializeField] ListenerArguments m_Arguments = new ListenerArguments();
        [SerializeField] ListenerMode m_Mode;
        [SerializeField] CallState m_CallState = CallState.AsCreated;

        public Object target { get { return m_Target; } }
        public string methodName { get { return m_MethodName; } }
        public ListenerArguments arguments { get { return m_Arguments; } }
        public ListenerMode mode { get { return m_Mode; } set { m_Mode = value; } }
        public CallState callState { get { return m_CallState; } set { m_CallState = value; } }

        public bool IsValid()
        {
            return target != null && !string.IsNullOrEmpty(methodName);
        }

        public void Register(Object target, string methodName)
        {
            m_Target = target;
            m_MethodName = methodName;
        }

        public void Unregister()
        {
            m_MethodName = string.Empty;
            m_Target = null;
        }

        public BaseInvokableCall GetRuntimeCall(EventsBase theEvent)
        {
            if (m_CallState == CallState.Off || theEvent == null)
                return null;
            MethodInfo method = theEvent.FindMethodForCall(this);
            if (method == null)
                return null;
            // A method found by name may still not fit the call (a result
            // value, a by-reference parameter): that binds to nothing too.
            try
            {
                return MakeCall(theEvent, method);
            }
            catch (ArgumentException)
            {
                return null;
            }
            catch (TargetInvocationException e)
            {
                if (e.InnerException is ArgumentException)
                    return null;
                throw;
            }
        }

        BaseInvokableCall MakeCall(EventsBase theEvent, MethodInfo method)
        {
            switch (m_Mode)
            {
                case ListenerMode.FromEvent:
                    return theEvent.GetDelegate(target, method);
                case ListenerMode.NoArgument:
                    return new InvokableCall(target, method);
                case ListenerMode.ObjectArgument:
                    return GetObjectCall(target, method, m_Arguments);
                case ListenerMode.IntArgument:
                    return new CachedArgumentCall<int>(target, method, m_Arguments.intArgument);
                case ListenerMode.FloatArgument:
                    return new CachedArgumentCall<float>(target, method, m_Arguments.floatArgument);
                case ListenerMode.StringArgument:
                    return new CachedArgumentCall<string>(target, method, m_Arguments.stringArgument);
                case ListenerMode.BoolArgument:
                    return new CachedArgumentCall<bool>(target, method, m_Arguments.boolArgument);
                default:
                    return null;
            }
        }

        // A stored object of another type than the one recorded reaches the
        // listener as null.
        static BaseInvokableCall GetObjectCall(Object target, MethodInfo method, ListenerArguments arguments)
        {
            Type type = ListenerArguments.ArgumentType(arguments.objectArgumentTypeName);
            Type callType = typeof(CachedArgumentCall<>).MakeGenericType(type);
            ConstructorInfo constructor = callType.GetConstructor(new[] { typeof(Object), typeof(MethodInfo), type });
            if (constructor == null)
                return null;
            Object argument = arguments.objectArgument;
            if ((object)argument != null && !type.IsAssignableFrom(argument.GetType()))
                argument = null;
            return constructor.Invoke(new object[] { target, method, argument }) as BaseInvokableCall;
        }
    }
}
