// Scheduling helpers for routines: a delayed call, a sequence, a routine then
// a callback, a routine with a time limit, and keyed queues. Each factory
// makes a routine for the caller to start or yield; the Run/Start/Invoke forms
// start it on the given component.
using System;
using System.Collections;
using QortaEngine;

namespace QorExtensions
{
    public static class CoroutineExtensions
    {
        public const string kDefaultQueueKey = "__main__";

        public static IEnumerator DelayedCall(float delay, Action action)
        {
            yield return new WaitForSeconds(delay);
            if (action != null)
                action();
        }

        public static Coroutine InvokeAfter(this MonoBehaviour component, float delay, Action action)
        {
            return component.RunCoroutine(DelayedCall(delay, action));
        }

        // Each routine runs on the coroutine host, so it outlives a wrapper
        // whose component goes; the next starts when it has finished.
        public static IEnumerator Sequence(params IEnumerator[] routines)
        {
            foreach (IEnumerator routine in routines)
                yield return CoroutineHost.Instance.RunCoroutine(routine);
        }

        public static Coroutine StartSequence(this MonoBehaviour component, params IEnumerator[] routines)
        {
            return component.RunCoroutine(Sequence(routines));
        }

        public static IEnumerator Then(IEnumerator routine, Action onDone)
        {
            yield return CoroutineHost.Instance.RunCoroutine(routine);
            if (onDone != null)
                onDone();
        }

        public static Coroutine RunThen(this MonoBehaviour component, IEnumerator routine, Action onDone)
        {
            return component.RunCoroutine(Then(routine, onDone));
        }

        // The limit is tested each time the routine is resumed, so one long
        // wait inside it overruns the limit; past it the routine is abandoned.
        public static IEnumerator WithTimeout(IEnumerator routine, float timeout, Action onTimeout)
        {
            float start = Time.timeSinceLevelLoad;
            while (routine.MoveNext())
            {
                yield return routine.Current;
                if (Time.timeSinceLevelLoad - start > timeout)
                {
                    if (onTimeout != null)
                        onTimeout();
                    yield break;
                }
            }
        }

        public static Coroutine RunWithTimeout(this MonoBehaviour component, IEnumerator routine, float timeout, Action onTimeout)
        {
            return component.RunCoroutine(WithTimeout(routine, timeout, onTimeout));
        }

        public static void Enqueue(this Component component, string key, IEnumerator routine)
        {
            component.GetOrAddComponent<CoroutineQueue>().Enqueue(key, routine);
        }

        public static void Enqueue(this Component component, IEnumerator routine)
        {
            Enqueue(component, kDefaultQueueKey, routine);
        }
    }
}
