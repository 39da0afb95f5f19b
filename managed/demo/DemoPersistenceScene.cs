// A persistence scene for the player test: three tracked scene objects (one
// under another, one switched off), a crate prefab, the registry, the scene
// saver and the stress routines, made in the same order every run so that the
// scene objects wake with the same ids. It logs the state of the tracked
// objects as "Persisted ..." lines at quit and, with -persistence-report,
// on the third frame (after the saver restored them).
using System.Text;
using QortaEngine;

public class DemoPersistenceScene : MonoBehaviour
{
    int m_Frames;

    void Awake()
    {
        GameObject table = Tracked("Table");
        GameObject lamp = Tracked("Lamp");
        GameObject shelf = Tracked("Shelf");
        lamp.transform.parent = table.transform;
        shelf.SetActive(false);
        GameObject crate = Tracked("Crate");
        crate.GetComponent<PersistentId>().prefabName = "Crate";
        PrefabRegistry registry = new GameObject("Registry").AddComponent<PrefabRegistry>();
        registry.sceneObjects = new[] { table, lamp, shelf };
        registry.prefabs = new[] { crate };
        new GameObject("Saver").AddComponent<SceneSaver>();
        gameObject.AddComponent<PersistenceStressTest>();
    }

    static GameObject Tracked(string name)
    {
        GameObject go = new GameObject(name);
        go.AddComponent<PersistentId>();
        return go;
    }

    void Update()
    {
        if (++m_Frames == 3)
            Report("restored");
    }

    void OnApplicationQuit() { Report("at quit"); }

    static string Pose(Transform t)
    {
        Vector3 s = t.localScale, p = t.position;
        return "scale " + s.x.ToString("R") + " " + s.y.ToString("R") + " " + s.z.ToString("R") + " position " +
               p.x.ToString("F3") + " " + p.y.ToString("F3") + " " + p.z.ToString("F3");
    }

    // Scene objects with their parent, activity and pose; spawned objects in
    // list order with their parent when it is a scene object or none.
    static void Report(string when)
    {
        StringBuilder line = new StringBuilder("Persisted " + when + ":");
        foreach (GameObject go in PrefabRegistry.SceneObjects)
            line.Append(" | " + go.name + " under " + (go.transform.parent != null ? go.transform.parent.name : "none") +
                        (go.activeSelf ? " on " : " off ") + Pose(go.transform));
        line.Append(" | spawned " + PrefabRegistry.Spawned.Count);
        foreach (GameObject go in PrefabRegistry.Spawned)
        {
            if (go == null)
                continue;
            Transform parent = go.transform.parent;
            bool sceneParent = parent == null || parent.FindComponentTyped<PersistentId>() == null ||
                               parent.FindComponentTyped<PersistentId>().prefabName == "";
            if (sceneParent)
                line.Append(" | crate under " + (parent != null ? parent.name : "none") + " " + Pose(go.transform));
            else
                line.Append(" | crate under a crate");
        }
        Debug.LogMessage(line.ToString());
    }
}
