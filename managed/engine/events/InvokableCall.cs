// Listener calls over a delegate, for zero to four typed arguments. The typed
// calls check the argument count and types before calling anything.
using System;
using System.Reflection;

namespace QortaEngine.Events
{
    public class InvokableCall : BaseInvokableCall
    {
        EventAction Delegate;

        public InvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction)System.Delegate.CreateDelegate(typeof(EventAction), target, theFunction);
        }

        public InvokableCall(EventAction action) { Delegate += action; }

        public void Add(EventAction action) { Delegate += action; }
        public void Remove(EventAction action) { Delegate -= action; }

        // The event's arguments do not reach a call without parameters.
        public override void Invoke(object[] args)
        {
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate();
        }

        public override bool Find(object targetObj, MethodInfo method)
        {
            return Delegate != null && Delegate.Target == targetObj && Delegate.Method == method;
        }
    }

    public class InvokableCall<T1> : BaseInvokableCall
    {
        protected EventAction<T1> Delegate;

        public InvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction<T1>)System.Delegate.CreateDelegate(typeof(EventAction<T1>), target, theFunction);
        }

        public InvokableCall(EventAction<T1> action) { Delegate += action; }

        public void Add(EventAction<T1> action) { Delegate += action; }
        public void Remove(EventAction<T1> action) { Delegate -= action; }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 1);
            ThrowOnInvalidArg<T1>(args[0]);
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate((T1)args[0]);
        }

        public override bool Find(object targetObj, MethodInfo method)
        {
            return Delegate != null && Delegate.Target == targetObj && Delegate.Method == method;
        }
    }

    public class InvokableCall<T1, T2> : BaseInvokableCall
    {
        protected EventAction<T1, T2> Delegate;

        public InvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction<T1, T2>)System.Delegate.CreateDelegate(typeof(EventAction<T1, T2>), target, theFunction);
        }

        public InvokableCall(EventAction<T1, T2> action) { Delegate += action; }

        public void Add(EventAction<T1, T2> action) { Delegate += action; }
        public void Remove(EventAction<T1, T2> action) { Delegate -= action; }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 2);
            ThrowOnInvalidArg<T1>(args[0]);
            ThrowOnInvalidArg<T2>(args[1]);
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate((T1)args[0], (T2)args[1]);
        }

        public override bool Find(object targetObj, MethodInfo method)
        {
            return Delegate != null && Delegate.Target == targetObj && Delegate.Method == method;
        }
    }

    public class InvokableCall<T1, T2, T3> : BaseInvokableCall
    {
        protected EventAction<T1, T2, T3> Delegate;

        public InvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction<T1, T2, T3>)System.Delegate.CreateDelegate(typeof(EventAction<T1, T2, T3>), target, theFunction);
        }

        public InvokableCall(EventAction<T1, T2, T3> action) { Delegate += action; }

        public void Add(EventAction<T1, T2, T3> action) { Delegate += action; }
        public void Remove(EventAction<T1, T2, T3> action) { Delegate -= action; }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 3);
            ThrowOnInvalidArg<T1>(args[0]);
            ThrowOnInvalidArg<T2>(args[1]);
            ThrowOnInvalidArg<T3>(args[2]);
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate((T1)args[0], (T2)args[1], (T3)args[2]);
        }

        public override bool Find(object targetObj, MethodInfo method)
        {
            return Delegate != null && Delegate.Target == targetObj && Delegate.Method == method;
        }
    }

    public class InvokableCall<T1, T2, T3, T4> : BaseInvokableCall
    {
        protected EventAction<T1, T2, T3, T4> Delegate;

        public InvokableCall(object target, MethodInfo theFunction) : base(target, theFunction)
        {
            Delegate += (EventAction<T1, T2, T3, T4>)System.Delegate.CreateDelegate(typeof(EventAction<T1, T2, T3, T4>), target, theFunction);
        }

        public InvokableCall(EventAction<T1, T2, T3, T4> action) { Delegate += action; }

        public void Add(EventAction<T1, T2, T3, T4> action) { Delegate += action; }
        public void Remove(EventAction<T1, T2, T3, T4> action) { Delegate -= action; }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 4);
            ThrowOnInvalidArg<T1>(args[0]);
            ThrowOnInvalidArg<T2>(args[1]);
            ThrowOnInvalidArg<T3>(args[2]);
            ThrowOnInvalidArg<T4>(args[3]);
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate((T1)args[0], (T2)args[1], (T3)args[2], (T4)args[3]);
        }

        public override bool Find(object targetObj, MethodInfo method)
        {
            return Delegate != null && Delegate.Target == targetObj && Delegate.Method == method;
        }
    }
}
