// Copies one prefab on request and keeps the copies' transforms across runs;
// two GUI buttons spawn a copy or delete them all.
using System.Collections.Generic;
using QortaEngine;
using Object = QortaEngine.Object;

public class PrefabInstanceSaver : MonoBehaviour
{
    public GameObject prefab;
    public string file = PersistenceTexts.CopiesFile;
    public List<GameObject> instances = new List<GameObject>();
    public int buttonX;

    void Start()
    {
        if (!Tolq.Exists(file))
            return;
        int count = Tolq.Load<int>(file + PersistenceTexts.CopyCount);
        for (int i = 0; i < count; ++i)
        {
            // A damaged count stops at the first copy the file does not hold.
            if (!Tolq.Exists(file + PersistenceTexts.CopyTransform + i))
                break;
            GameObject copy = Object.Instantiate(prefab) as GameObject;
            Tolq.LoadInto(file + PersistenceTexts.CopyTransform + i, copy.transform);
            instances.Add(copy);
        }
    }

    public void SpawnRandom()
    {
        Vector3 at = Random.insideUnitSphere * 5f;
        instances.Add(Object.InstantiateAt(prefab, at, Random.rotation) as GameObject);
    }

    void OnApplicationQuit() { SaveAll(); }

    public void SaveAll()
    {
        List<GameObject> live = SceneSaver.Live(instances);
        Tolq.Save(live.Count, file + PersistenceTexts.CopyCount);
        for (int i = 0; i < live.Count; ++i)
            Tolq.Save(live[i].transform, file + PersistenceTexts.CopyTransform + i);
    }

    public void DeleteAll()
    {
        Tolq.Delete(file);
        foreach (GameObject copy in instances)
            if (copy != null)
                Object.DestroyNoDelay(copy);
        instances.Clear();
    }

    void OnGUI()
    {
        string name = prefab != null ? prefab.name : "";
        if (GUI.ButtonTextDefaultStyle(new Rect(buttonX, 0f, 250f, 100f), PersistenceTexts.SpawnCaption + name))
            SpawnRandom();
        if (GUI.ButtonTextDefaultStyle(new Rect(buttonX, 100f, 250f, 100f), PersistenceTexts.DeleteCaption + name))
            DeleteAll();
    }
}
