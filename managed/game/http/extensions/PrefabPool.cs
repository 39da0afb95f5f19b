// Copies of a prefab game object kept for reuse. Every copy carries a
// PoolMember that sends it back; waiting copies are inactive.
using System;
using System.Collections.Generic;
using QortaEngine;
using Object = QortaEngine.Object;

namespace QorExtensions
{
    public class PrefabPool
    {
        public readonly Object prefab;
        public readonly List<GameObject> available = new List<GameObject>();

        public PrefabPool(Object prefab, int count)
        {
            this.prefab = prefab;
            for (int i = 0; i < count; ++i)
            {
                GameObject copy = MakeCopy();
                copy.SetActive(false);
                available.Add(copy);
            }
        }

        // Only a game object is copied as a member: any other prefab is
        // refused before a copy is made, so no stray copy is left behind.
        GameObject MakeCopy()
        {
            if (!(prefab is GameObject) || prefab == null)
                throw new NullReferenceException("A prefab pool copies game objects only");
            GameObject copy = (GameObject)Object.CloneSingle(prefab);
            PoolMember member = copy.AddComponent<PoolMember>();
            member.pool = this;
            return copy;
        }

        // A copy made here keeps the prefab's active state. One destroyed
        // from outside while waiting is dropped, not handed out.
        public GameObject Get()
        {
            while (available.Count > 0)
            {
                GameObject taken = available.RemoveAtWrapped(0);
                if (taken == null)
                    continue;
                taken.SetActive(true);
                return taken;
            }
            return MakeCopy();
        }

        public GameObject Get(Vector3 position, Quaternion rotation)
        {
            GameObject taken = Get();
            taken.transform.position = position;
            taken.transform.rotation = rotation;
            return taken;
        }

        // One already waiting is not added again: it would be handed out twice.
        public void Release(GameObject member)
        {
            if (available.Contains(member))
                return;
            member.SetActive(false);
            available.Add(member);
        }
    }
}
