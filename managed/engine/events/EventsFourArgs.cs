// An event whose listeners take four arguments.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    [Serializable]
    public class EventsFourArgs<T0, T1, T2, T3> : EventsBase
    {
        readonly object[] m_InvokeArray = new object[4];

        public EventsFourArgs() {}

        public void AddListener(EventAction<T0, T1, T2, T3> call) { AddCall(new InvokableCall<T0, T1, T2, T3>(call)); }

        public void RemoveListener(EventAction<T0, T1, T2, T3> call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethodImpl(string name, object targetObj)
        {
            return FindMethod(targetObj, name, new[] { typeof(T0), typeof(T1), typeof(T2), typeof(T3) });
        }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction)
        {
            return new InvokableCall<T0, T1, T2, T3>(target, theFunction);
        }

        public void Invoke(T0 arg0, T1 arg1, T2 arg2, T3 arg3)
        {
            object[] args = ArgumentsFor(m_InvokeArray);
            args[0] = arg0;
            args[1] = arg1;
            args[2] = arg2;
            args[3] = arg3;
            Invoke(args);
        }
    }
}
