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

        public PersistentCall this[int index] { get { return m_Calls[index]; } }

        public void Add() { m_Calls.Add(new PersistentCall()); }
        public void Add(PersistentCall call) { m_Calls.Add(call); }
        public void RemoveAt(int index) { m_Calls.RemoveAt(index); }
        public void Clear() { m_Calls.Clear(); }

        public void RegisterFromEvent(int index, Object targetObj, string methodName)
        {
            RegisterWithMode(index, targetObj, methodName, ListenerMode.FromEvent);
        }

        public void RegisterNoArgument(int index, Object targetObj, string methodName)
        {
            RegisterWithMode(index, targetObj, methodName, ListenerMode.NoArgument);
        }

        public void RegisterObjectArgument(int index, Object targetObj, Object argument, string methodName)
        {
            PersistentCall call = RegisterWithMode(index, targetObj, methodName, ListenerMode.ObjectArgument);
            call.arguments.objectArgument = argument;
        }

        public void RegisterIntArgument(int index, Object targetObj, int argument, string methodName)
        {
            RegisterWithMode(index, targetObj, methodName, ListenerMode.IntArgument).arguments.intArgument = argument;
        }

        public void RegisterFloatArgument(int index, Object targetObj, float argument, string methodName)
        {
            RegisterWithMode(index, targetObj, methodName, ListenerMode.FloatArgument).arguments.floatArgument = argument;
        }

        public void RegisterStringArgument(int index, Object targetObj, string argument, string methodName)
        {
            RegisterWithMode(index, targetObj, methodName, ListenerMode.StringArgument).arguments.stringArgument = argument;
        }

        public void RegisterBoolArgument(int index, Object targetObj, bool argument, string methodName)
        {
            RegisterWithMode(index, targetObj, methodName, ListenerMode.BoolArgument).arguments.boolArgument = argument;
        }

        public void Unregister(int index)
        {
            m_Calls[index].Unregister();
        }

        PersistentCall RegisterWithMode(int index, Object targetObj, string methodName, ListenerMode mode)
        {
            PersistentCall call = m_Calls[index];
            call.Register(targetObj, methodName);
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
                    invokableList.AddPersistentCall(runtimeCall);
            }
        }
    }
}
