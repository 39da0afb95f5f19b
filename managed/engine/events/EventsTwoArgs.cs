// An event whose listeners take two arguments.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    [Serializable]
    public class EventsTwoArgs<T0, T1> : EventsBase
    {
        readonly object[] m_InvokeArray = new object[2];

        public EventsTwoArgs() {}

        public void AddListener(EventAction<T0, T1> call) { AddCall(new InvokableCall<T0, T1>(call)); }

        public void RemoveListener(EventAction<T0, T1> call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethodImpl(string name, object targetObj)
        {
            return FindMethod(targetObj, name, new[] { typeof(T0), typeof(T1) });
        }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction)
        {
            return new InvokableCall<T0, T1>(target, theFunction);
        }

        public void Invoke(T0 arg0, T1 arg1)
        {
            object[] args = ArgumentsFor(m_InvokeArray);
            args[0] = arg0;
            args[1] = arg1;
            Invoke(args);
        }
    }
}
