// Keeps changing the tracked objects so that saving and loading can be
// exercised: spawns and despawns (between 1 and 10 spawned once started),
// rescales scene objects and re-parents the first spawned object.
using System.Collections;
using QortaEngine;

public class PersistenceStressTest : MonoBehaviour
{
    void Start()
    {
        RunCoroutine(SpawnAndDespawn(3f, 1f));
        RunCoroutine(Rescale(3f, 1f));
        RunCoroutine(Reparent(3f, 1f));
    }

    IEnumerator SpawnAndDespawn(float firstWait, float interval)
    {
        yield return new WaitForSeconds(firstWait);
        while (true)
        {
            var spawned = PrefabRegistry.Spawned;
            if (spawned.Count > 9)
                PrefabRegistry.Despawn(spawned[Random.IntInRange(0, spawned.Count)]);
            else
            {
                GameObject[] prefabs = PrefabRegistry.Prefabs;
                PrefabRegistry.Spawn(prefabs[Random.IntInRange(0, prefabs.Length)].name, Random.insideUnitSphere * 10f, Random.rotation);
            }
            yield return new WaitForSeconds(interval);
        }
    }

    IEnumerator Rescale(float firstWait, float interval)
    {
        yield return new WaitForSeconds(firstWait);
        while (true)
        {
            GameObject[] scene = PrefabRegistry.SceneObjects;
            scene[Random.IntInRange(0, scene.Length)].transform.localScale = Random.insideUnitSphere;
            yield return new WaitForSeconds(interval);
        }
    }

    IEnumerator Reparent(float firstWait, float interval)
    {
        yield return new WaitForSeconds(firstWait);
        while (true)
        {
            var spawned = PrefabRegistry.Spawned;
            if (spawned.Count > 4)
                spawned[0].transform.parent = spawned[Random.IntInRange(1, spawned.Count)].transform;
            yield return new WaitForSeconds(interval);
        }
    }
}
