// Saves and restores the registry's scene objects and spawned objects: ids,
// prefab names, active flags, transforms and parent links, one value each
// through the serializer's identifier-only calls (the default settings).
using System.Collections.Generic;
using QortaEngine;

public class SceneSaver : MonoBehaviour
{
    public string sceneFile = PersistenceTexts.SceneFile;
    public string spawnedFile = PersistenceTexts.SpawnedFile;

    void Start() { LoadAll(); }

    void OnApplicationQuit() { SaveAll(); }

    void OnApplicationPause(bool paused)
    {
        if (paused)
            SaveAll();
    }

    public void SaveAll()
    {
        List<GameObject> scene = Live(PrefabRegistry.SceneObjects);
        Tolq.Save(scene.Count, sceneFile + PersistenceTexts.SceneCount);
        for (int i = 0; i < scene.Count; ++i)
            SaveObject(scene[i], i, sceneFile);
        List<GameObject> spawned = Live(PrefabRegistry.Spawned);
        Tolq.Save(spawned.Count, spawnedFile + PersistenceTexts.SpawnedCount);
        for (int i = 0; i < spawned.Count; ++i)
            SaveObject(spawned[i], i, spawnedFile);
    }

    // Objects destroyed without the registry stay listed (the lists change
    // only through it); saving one would stop the save there and lose every
    // later object, so only live ones are saved, indexed in list order.
    public static List<GameObject> Live(IEnumerable<GameObject> objects)
    {
        List<GameObject> live = new List<GameObject>();
        foreach (GameObject go in objects)
            if (go != null)
                live.Add(go);
        return live;
    }

    public void LoadAll()
    {
        if (Tolq.Exists(sceneFile))
            LoadObjects(Tolq.Load<int>(sceneFile + PersistenceTexts.SceneCount), sceneFile);
        if (Tolq.Exists(spawnedFile))
            LoadObjects(Tolq.Load<int>(spawnedFile + PersistenceTexts.SpawnedCount), spawnedFile);
    }

    // A stored count is outside data: a damaged one would spawn (or look up)
    // without end, so loading stops at the first object whose entries are
    // missing.
    void LoadObjects(int count, string file)
    {
        for (int i = 0; i < count; ++i)
        {
            if (!Tolq.Exists(file + PersistenceTexts.Id + i))
            {
                Debug.LogLevel1(PersistenceTexts.MissingObject + i);
                return;
            }
            LoadObject(i, file);
        }
    }

    public void SaveObject(GameObject go, int i, string file)
    {
        PersistentId pid = go.GetComponent<PersistentId>();
        Tolq.Save(pid.id, file + PersistenceTexts.Id + i);
        Tolq.Save(pid.prefabName, file + PersistenceTexts.PrefabName + i);
        Tolq.Save(go.activeSelf, file + PersistenceTexts.Active + i);
        Transform t = go.transform;
        if (t == null)
            return;
        Tolq.Save(t, file + PersistenceTexts.TransformValue + i);
        PersistentId parent = t.parent != null ? PersistentId.FindByTransform(t.parent) : null;
        Tolq.Save(parent != null ? parent.id : -1, file + PersistenceTexts.Parent + i);
    }

    public void LoadObject(int i, string file)
    {
        int id = Tolq.Load<int>(file + PersistenceTexts.Id + i);
        string prefabName = Tolq.Load<string>(file + PersistenceTexts.PrefabName + i);
        // A scene object is found by its id; a spawned one is made again and
        // takes the next id as it wakes.
        GameObject go = string.IsNullOrEmpty(prefabName) ? PersistentId.FindTransformById(id).gameObject : PrefabRegistry.Spawn(prefabName);
        go.SetActive(Tolq.Load<bool>(file + PersistenceTexts.Active + i));
        Transform t = go.transform;
        if (t == null)
            return;
        Tolq.LoadInto(file + PersistenceTexts.TransformValue + i, t);
        int parentId = Tolq.Load<int>(file + PersistenceTexts.Parent + i);
        Transform parent = PersistentId.FindTransformById(parentId);
        // Re-parenting keeps the world pose, which would round the loaded local
        // values again where the object already sits under that parent.
        if (parent != null && t.parent != parent)
            t.parent = parent;
    }
}
