// An event whose listeners take three arguments.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    [Serializable]
    public class EventsThreeArgs<T0, T1, T2> : EventsBase
    {
        readonly object[] m_InvokeArray = new object[3];

        public EventsThreeArgs() {}

        public void AddListener(EventAction<T0, T1, T2> call) { AddCall(new InvokableCall<T0, T1, T2>(call)); }

        public void RemoveListener(EventAction<T0, T1, T2> call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethodImpl(string name, object targetObj)
        {
            return FindMethod(targetObj, name, new[] { typeof(T0), typeof(T1), typeof(T2) });
        }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction)
        {
            return new InvokableCall<T0, T1, T2>(target, theFunction);
        }

        public void Invoke(T0 arg0, T1 arg1, T2 arg2)
        {
            object[] args = ArgumentsFor(m_InvokeArray);
            args[0] = arg0;
            args[1] = arg1;
            args[2] = arg2;
            Invoke(args);
        }
    }
}
