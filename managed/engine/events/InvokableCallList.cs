// The bound calls of one event: stored listeners first, then runtime
// listeners. Each invocation runs over its own snapshot of the calls, so a
// listener that adds or removes listeners, or invokes the same event again,
// changes nothing for the invocation already running.
using System.Collections.Generic;
using System.Reflection;

namespace QortaEngine.Events
{
    public class InvokableCallList
    {
        readonly List<BaseInvokableCall> m_PersistentCalls = new List<BaseInvokableCall>();
        readonly List<BaseInvokableCall> m_RuntimeCalls = new List<BaseInvokableCall>();
        // One snapshot list a nesting depth, kept for reuse so steady invocations allocate nothing.
        readonly List<List<BaseInvokableCall>> m_ExecutingCalls = new List<List<BaseInvokableCall>>();
        int m_Depth;

        public int Count { get { return m_PersistentCalls.Count + m_RuntimeCalls.Count; } }

        public void AddPersistentCall(BaseInvokableCall call) { m_PersistentCalls.Add(call); }
        public void AddRuntimeCall(BaseInvokableCall call) { m_RuntimeCalls.Add(call); }

        public void RemoveListener(object targetObj, MethodInfo method)
        {
            List<BaseInvokableCall> matching = new List<BaseInvokableCall>();
            foreach (BaseInvokableCall call in m_RuntimeCalls)
                if (call.Find(targetObj, method))
                    matching.Add(call);
            m_RuntimeCalls.RemoveAll(matching.Contains);
        }

        public void ClearRuntimeCalls() { m_RuntimeCalls.Clear(); }
        public void ClearPersistentCalls() { m_PersistentCalls.Clear(); }

        // Nesting depth of running invocations (0 when none runs).
        internal int Depth { get { return m_Depth; } }

        public void Invoke(object[] parameters)
        {
            if (m_ExecutingCalls.Count == m_Depth)
                m_ExecutingCalls.Add(new List<BaseInvokableCall>());
            List<BaseInvokableCall> executing = m_ExecutingCalls[m_Depth];
            executing.AddRange(m_PersistentCalls);
            executing.AddRange(m_RuntimeCalls);
            ++m_Depth;
            try
            {
                for (int i = 0; i < executing.Count; ++i)
                    executing[i].Invoke(parameters);
            }
            finally
            {
                --m_Depth;
                executing.Clear();
            }
        }
    }
}
