// The stored listeners of one event, in the order they were added.
using System;
using System.Collections.Generic;

namespace QortaEngine.Events
{
    [Serializable]
    public class PersistentCallList
    {
        [SerializeField] List<PersistentCall> m_Calls = new List<PersistentCall>();

        public int Count { get { return m_Calls.Count; } }
        public List<PersistentCall> List { get { return m_Calls; } }

        public PersistentCall GetListener(int index) { return m_Calls[index]; }

        public void AddListener() { m_Calls.Add(new PersistentCall()); }
        public void AddListener(PersistentCall call) { m_Calls.Add(call); }
        public void RemoveListener(int index) { m_Calls.RemoveAt(index); }
        public void Clear() { m_Calls.Clear(); }

        public void RegisterEventPersistentListener(int index, Object targetObj, string methodName)
        {
            RegisterPersistentListener(index, targetObj, methodName, ListenerMode.FromEvent);
        }

        public void RegisterVoidPersistentListener(int index, Object targetObj, string methodName)
        {
            RegisterPersistentListener(index, targetObj, methodName, ListenerMode.NoArgument);
        }

        public void RegisterObjectPersistentListener(int index, Object targetObj, Object argument, string methodName)
        {
            PersistentCall call = RegisterPersistentListener(index, targetObj, methodName, ListenerMode.ObjectArgument);
            call.arguments.objectArgument = argument;
        }

        public void RegisterIntPersistentListener(int index, Object targetObj, int argument, string methodName)
        {
            RegisterPersistentListener(index, targetObj, methodName, ListenerMode.IntArgument).arguments.intArgument = argument;
        }

        public void RegisterFloatPersistentListener(int index, Object targetObj, float argument, string methodName)
        {
            RegisterPersistentListener(index, targetObj, methodName, ListenerMode.FloatArgument).arguments.floatArgument = argument;
        }

        public void RegisterStringPersistentListener(int index, Object targetObj, string argument, string methodName)
        {
            RegisterPersistentListener(index, targetObj, methodName, ListenerMode.StringArgument).arguments.stringArgument = argument;
        }

        public void RegisterBoolPersistentListener(int index, Object targetObj, bool argument, string methodName)
        {
            RegisterPersistentListener(index, targetObj, methodName, ListenerMode.BoolArgument).arguments.boolArgument = argument;
        }

        public void UnregisterPersistentListener(int index)
        {
            m_Calls[index].UnregisterPersistentListener();
        }

        PersistentCall RegisterPersistentListener(int index, Object targetObj, string methodName, ListenerMode mode)
        {
            PersistentCall call = m_Calls[index];
            call.RegisterPersistentListener(targetObj, methodName);
            call.mode = mode;
            return call;
        }

        public void RemoveListeners(Object target, string methodName)
        {
            List<PersistentCall> matching = new List<PersistentCall>();
            foreach (PersistentCall call in m_Calls)
                if (call.target == target && call.methodName == methodName)
                    matching.Add(call);
            m_Calls.RemoveAll(matching.Contains);
        }

        public void Initialize(InvokableCallList invokableList, EventsBase theEvent)
        {
            foreach (PersistentCall call in m_Calls)
            {
                if (!call.IsValid())
                    continue;
                BaseInvokableCall runtimeCall = call.GetRuntimeCall(theEvent);
                if (runtimeCall != null)
                    invokableList.AddPersistentInvokableCall(runtimeCall);
            }
        }
    }
}
