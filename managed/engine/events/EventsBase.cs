// The base of every event: stored listeners, bound by name on first use (and
// again after deserialization or a change of call state), and runtime
// listeners; an invocation calls the stored ones first.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    [Serializable]
    public abstract class EventsBase : ISerializationCallbackReceiver
    {
        InvokableCallList m_Calls;
        [SerializeField] PersistentCallList m_PersistentCalls;
        // Kept for the stored form only.
#pragma warning disable 414
        [SerializeField] string m_TypeName;
#pragma warning restore 414
        bool m_CallsDirty = true;

        // Instance methods of any visibility; static methods never bind.
        const BindingFlags kInstanceMethods = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        protected EventsBase()
        {
            m_CallsDirty = true;
            m_Calls = new InvokableCallList();
            m_PersistentCalls = new PersistentCallList();
            m_TypeName = GetType().AssemblyQualifiedName;
        }

        public void OnBeforeSerialize() {}

        public void OnAfterDeserialize()
        {
            DirtyPersistentCalls();
            m_TypeName = GetType().AssemblyQualifiedName;
        }

        protected abstract MethodInfo FindMethodImpl(string name, object targetObj);
        internal abstract BaseInvokableCall GetDelegate(object target, MethodInfo theFunction);

        internal MethodInfo FindMethodForCall(PersistentCall call)
        {
            Type argumentType = ListenerArguments.ArgumentType(call.arguments.objectArgumentTypeName);
            switch (call.mode)
            {
                case ListenerMode.FromEvent:
                    return FindMethodImpl(call.methodName, call.target);
                case ListenerMode.NoArgument:
                    return FindMethod(call.target, call.methodName, new Type[0]);
                case ListenerMode.ObjectArgument:
                    return FindMethod(call.target, call.methodName, new[] { argumentType });
                case ListenerMode.IntArgument:
                    return FindMethod(call.target, call.methodName, new[] { typeof(int) });
                case ListenerMode.FloatArgument:
                    return FindMethod(call.target, call.methodName, new[] { typeof(float) });
                case ListenerMode.StringArgument:
                    return FindMethod(call.target, call.methodName, new[] { typeof(string) });
                case ListenerMode.BoolArgument:
                    return FindMethod(call.target, call.methodName, new[] { typeof(bool) });
                default:
                    return null;
            }
        }

        public int storedListenerCount { get { return m_PersistentCalls.Count; } }

        public Object StoredListenerTarget(int index)
        {
            PersistentCall call = m_PersistentCalls[index];
            return call != null ? call.target : null;
        }

        public string StoredListenerMethodName(int index)
        {
            PersistentCall call = m_PersistentCalls[index];
            return call != null ? call.methodName : string.Empty;
        }

        public void SetStoredListenerState(int index, CallState state)
        {
            PersistentCall call = m_PersistentCalls[index];
            if (call != null)
                call.callState = state;
            DirtyPersistentCalls();
        }

        // The stored listeners, for code that configures an event (an editor, the UI kit, tests).
        public PersistentCallList storedListeners { get { return m_PersistentCalls; } }

        // Stored listeners changed: bind them again on the next invocation.
        public void DirtyPersistentCalls()
        {
            m_Calls.ClearPersistentCalls();
            m_CallsDirty = true;
        }

        protected void AddListener(object targetObj, MethodInfo method)
        {
            m_Calls.AddRuntimeCall(GetDelegate(targetObj, method));
        }

        internal void AddCall(BaseInvokableCall call) { m_Calls.AddRuntimeCall(call); }

        protected void RemoveListener(object targetObj, MethodInfo method)
        {
            m_Calls.RemoveListener(targetObj, method);
        }

        // Runtime listeners only; the stored ones keep working.
        public void RemoveRuntimeListeners() { m_Calls.ClearRuntimeCalls(); }

        void RebuildPersistentCallsIfNeeded()
        {
            if (m_CallsDirty)
            {
                m_PersistentCalls.Initialize(m_Calls, this);
                m_CallsDirty = false;
            }
        }

        protected void Invoke(object[] parameters)
        {
            RebuildPersistentCallsIfNeeded();
            m_Calls.Invoke(parameters);
        }

        // The invoke array to fill: the event's own one, or a fresh one when an
        // invocation is already running, so the outer one keeps its arguments.
        protected object[] ArgumentsFor(object[] shared)
        {
            return m_Calls.Depth == 0 ? shared : new object[shared.Length];
        }

        public override string ToString()
        {
            return base.ToString() + " " + GetType().FullName;
        }

        public static MethodInfo FindMethod(object obj, string functionName, Type[] argumentTypes)
        {
            for (Type type = obj.GetType(); type != typeof(object) && type != null; type = type.BaseType)
            {
                MethodInfo method = type.GetMethod(functionName, kInstanceMethods, null, argumentTypes, null);
                // The class library's root type holds no listener methods.
                if (method == null || method.DeclaringType == typeof(object))
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                bool matches = true;
                for (int i = 0; i < parameters.Length && i < argumentTypes.Length; ++i)
                {
                    if (argumentTypes[i].IsPrimitive != parameters[i].ParameterType.IsPrimitive)
                    {
                        matches = false;
                        break;
                    }
                }
                if (matches)
                    return method;
            }
            return null;
        }
    }
}
