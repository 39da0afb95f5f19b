// A sequential id for each object whose state is saved, and for spawned
// objects the name of their prefab. Ids follow wake-up order: the next is one
// past the last listed (not the largest), so a scene woken in the same order
// gets the same ids each run.
using System.Collections.Generic;
using QortaEngine;

public class PersistentId : MonoBehaviour
{
    static readonly List<PersistentId> s_All = new List<PersistentId>();

    public string prefabName = "";
    public int id;

    public static List<PersistentId> All { get { return s_All; } }

    void Awake()
    {
        id = NextId();
        s_All.Add(this);
    }

    void OnDestroy() { s_All.Remove(this); }

    public static int NextId() { return s_All.Count == 0 ? 0 : s_All[s_All.Count - 1].id + 1; }

    public static PersistentId FindByTransform(Transform t)
    {
        for (int i = 0; i < s_All.Count; ++i)
            if (s_All[i] != null && s_All[i].transform == t && t != null)
                return s_All[i];
        return null;
    }

    public static Transform FindTransformById(int id)
    {
        for (int i = 0; i < s_All.Count; ++i)
            if (s_All[i] != null && s_All[i].id == id)
                return s_All[i].transform;
        return null;
    }
}
