// An event whose listeners take one argument.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    [Serializable]
    public class EventsOneArg<T0> : EventsBase
    {
        readonly object[] m_InvokeArray = new object[1];

        public EventsOneArg() {}

        public void AddListener(EventAction<T0> call) { AddCall(new InvokableCall<T0>(call)); }

        public void RemoveListener(EventAction<T0> call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethodImpl(string name, object targetObj)
        {
            return FindMethod(targetObj, name, new[] { typeof(T0) });
        }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction)
        {
            return new InvokableCall<T0>(target, theFunction);
        }

        public void Invoke(T0 arg0)
        {
            object[] args = ArgumentsFor(m_InvokeArray);
            args[0] = arg0;
            Invoke(args);
        }
    }
}
