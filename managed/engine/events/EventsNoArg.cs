// An event whose listeners take no arguments.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    [Serializable]
    public class EventsNoArg : EventsBase
    {
        readonly object[] m_InvokeArray = new object[0];

        public EventsNoArg() {}

        public void AddListener(EventAction call) { AddCall(new InvokableCall(call)); }

        public void RemoveListener(EventAction call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethodImpl(string name, object targetObj)
        {
            return FindMethod(targetObj, name, new Type[0]);
        }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction)
        {
            return new InvokableCall(target, theFunction);
        }

        public void Invoke()
        {
            Invoke(m_InvokeArray);
        }
    }
}
