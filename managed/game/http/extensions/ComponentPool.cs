// Script components that each live on a game object of their own, kept for
// reuse: waiting ones are inactive, handed-out ones active, the
// longest-waiting first. Unbounded; handed-out objects are not tracked, but
// one released twice waits only once.
using System;
using System.Collections;
using System.Collections.Generic;
using QortaEngine;
using Object = QortaEngine.Object;

namespace QorExtensions
{
    public class ComponentPool<T> where T : MonoBehaviour
    {
        public readonly List<T> available = new List<T>();

        public ComponentPool(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                T made = Make();
                made.gameObject.SetActive(false);
                available.Add(made);
            }
        }

        static string ObjectName { get { return "Pooled " + typeof(T).Name; } }

        static T Make()
        {
            return new GameObject(ObjectName, typeof(T)).GetComponent<T>();
        }

        // A new object when none waits; it joins the pool when released.
        // One destroyed from outside while waiting is dropped, not handed out.
        public T Get()
        {
            while (available.Count > 0)
            {
                T taken = available.RemoveAtWrapped(0);
                if ((Object)taken == null)
                    continue;
                taken.gameObject.SetActive(true);
                return taken;
            }
            return Make();
        }

        public T Get(Vector3 position, Quaternion rotation)
        {
            T taken = Get();
            taken.transform.position = position;
            taken.transform.rotation = rotation;
            return taken;
        }

        // One already waiting is not added again: it would be handed out twice.
        public void Release(T component)
        {
            if (available.Contains(component))
                return;
            component.gameObject.SetActive(false);
            available.Add(component);
        }

        // Runs on the component: destroyed or disabled before the delay ends,
        // it is never returned. onReleased comes after it is back in the pool.
        public void ReleaseAfter(T component, float delay, Action onReleased = null)
        {
            component.RunCoroutine(ReleaseLater(component, delay, onReleased));
        }

        IEnumerator ReleaseLater(T component, float delay, Action onReleased)
        {
            yield return new WaitForSeconds(delay);
            Release(component);
            if (onReleased != null)
                onReleased();
        }
    }
}
