// The scene's list of objects to save and of prefabs that can be spawned by
// name, and the objects spawned through it (kept across scene changes until
// despawned).
using System;
using System.Collections.Generic;
using QortaEngine;
using Object = QortaEngine.Object;

public class PrefabRegistry : MonoBehaviour
{
    static readonly List<GameObject> s_Spawned = new List<GameObject>();

    public GameObject[] sceneObjects = new GameObject[0];
    public GameObject[] prefabs = new GameObject[0];

    public static PrefabRegistry Instance { get; private set; }
    public static GameObject[] SceneObjects { get { return Instance.sceneObjects; } }
    public static GameObject[] Prefabs { get { return Instance.prefabs; } }
    public static List<GameObject> Spawned { get { return s_Spawned; } }

    void Awake() { Instance = this; }

    public static GameObject Spawn(string prefabName) { return Spawn(prefabName, Vector3.zero, Quaternion.identity); }

    public static GameObject Spawn(string prefabName, Vector3 position, Quaternion rotation)
    {
        GameObject prefab = FindPrefab(prefabName);
        if (prefab == null)
            throw new ArgumentException(PersistenceTexts.NoSuchPrefab + prefabName);
        if (prefab.GetComponent<PersistentId>() == null)
            throw new ArgumentException(PersistenceTexts.PrefabWithoutId + prefabName);
        GameObject copy = Object.InstantiateAt(prefab, position, rotation) as GameObject;
        s_Spawned.Add(copy);
        return copy;
    }

    // Children first, depth first; each must have been spawned too. The
    // engine's destroy waits for the frame's end, so the walk sees them all.
    public static void Despawn(GameObject go)
    {
        if (!s_Spawned.Remove(go))
            throw new ArgumentException(PersistenceTexts.NotSpawned + (go != null ? go.name : "null"));
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; ++i)
            Despawn(t.GetChild(i).gameObject);
        Object.DestroyNoDelay(go);
    }

    public static GameObject FindPrefab(string name)
    {
        GameObject found = null;
        GameObject[] list = Instance != null ? Instance.prefabs : null;
        if (list == null)
            return null;
        for (int i = 0; i < list.Length; ++i)
            if (list[i] != null && list[i].name == name)
                found = list[i];
        return found;
    }
}
