// A stored listener bound with its stored argument: the event's own
// arguments are ignored.
using System.Reflection;

namespace QortaEngine.Events
{
    public class CachedArgumentCall<T> : InvokableCall<T>
    {
        readonly object[] m_Arg1 = new object[1];

        public CachedArgumentCall(Object target, MethodInfo theFunction, T argument) : base(target, theFunction)
        {
            m_Arg1[0] = argument;
        }

        public override void Invoke(object[] args)
        {
            base.Invoke(m_Arg1);
        }
    }
}
