// Routines queued by key: those of one key run one after another, each
// starting a frame after the one before ended; keys run independently. A key
// is present while its runner is.
using System;
using System.Collections;
using System.Collections.Generic;
using QortaEngine;

namespace QorExtensions
{
    public class CoroutineQueue : MonoBehaviour
    {
        public Dictionary<string, List<IEnumerator>> queues = new Dictionary<string, List<IEnumerator>>();

        public void Enqueue(string key, IEnumerator routine)
        {
            List<IEnumerator> waiting;
            if (!queues.TryGetValue(key, out waiting))
            {
                waiting = new List<IEnumerator>();
                queues[key] = waiting;
                RunCoroutine(Runner(key));
                // The engine starts no coroutine on an inactive object (it
                // says so in the log): a key left without its runner would
                // hold every later routine of that key, so the routine goes.
                if (!gameObject.activeInHierarchy)
                {
                    queues.Remove(key);
                    return;
                }
            }
            waiting.Add(routine);
        }

        // Deactivating the object stops its coroutines, the runners among
        // them: their keys go with them, so later routines start new runners
        // instead of waiting forever. A disabled component's runners go on.
        void OnDisable()
        {
            if (!gameObject.activeInHierarchy)
                queues.Clear();
        }

        IEnumerator Runner(string key)
        {
            List<IEnumerator> waiting = queues[key];
            yield return null;
            while (true)
            {
                if (waiting.Count > 0)
                {
                    IEnumerator routine = waiting[0];
                    waiting.RemoveAt(0);
                    // Run inline so that its waits hold the queue. A routine
                    // that throws is logged and dropped: ending the runner
                    // would leave the key present with nobody to run it.
                    while (true)
                    {
                        object yielded;
                        try
                        {
                            if (!routine.MoveNext())
                                break;
                            yielded = routine.Current;
                        }
                        catch (Exception e)
                        {
                            Debug.LogExceptionWithContext(e, this);
                            break;
                        }
                        yield return yielded;
                    }
                }
                if (waiting.Count == 0)
                    break;
                yield return null;
            }
            // A runner stopped while it ran a routine (its object switched
            // off and on) may find its key taken by a newer runner: that one
            // owns the key now.
            List<IEnumerator> current;
            if (queues.TryGetValue(key, out current) && current == waiting)
                queues.Remove(key);
        }
    }
}
