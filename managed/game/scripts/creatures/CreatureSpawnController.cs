// Keeps the field's creatures in a pool of inactive ones and the list of
// those on the field, and on a repeating timer brings the oldest pooled one
// back at a random point of the spawn box.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using QortaEngine;

public class CreatureSpawnController : MonoBehaviour
{
    const string kDuplicate = "CreatureSpawnController: a second spawner in the scene is removed.";
    const string kNoCreature = "CreatureSpawnController: a pooled object has no creature behaviour.";
    const string kAlreadyActive = "CreatureSpawnController: the spawned creature was already on the field.";
    const string kAlreadyPooled = "CreatureSpawnController: the returned creature was already in the pool.";
    const string kBadInterval = "CreatureSpawnController: a spawn interval must be a positive number of seconds; kept ";
    // Where each creature came to the field and the picture it shows there:
    // "CreatureSpawnController: Creature 3 at (-52.17, 8.40) shows meadow_0_idle_1".
    const string kSpawned = "CreatureSpawnController: {0} at ({1:F2}, {2:F2}) shows {3}";
    const string kSpawnOne = "SpawnOne";
    // The engine's delayed calls refuse shorter repeat periods.
    const float kShortestInterval = 0.001f;
    const float kDebugInterval = 1f;

    public List<GameObject> pool = new List<GameObject>();
    public new List<GameObject> active = new List<GameObject>();
    public Vector3 wanderMin;
    public Vector3 wanderMax;
    public float spawnInterval = 1f;

    public static event Action FieldEmptied;

    static CreatureSpawnController s_Instance;
    public static CreatureSpawnController Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
        TakeDirectorInterval();
    }

    void Start()
    {
        TakeDirectorInterval();
        if (!UsableInterval(spawnInterval))
        {
            Debug.LogLevel1(kBadInterval + kDebugInterval);
            spawnInterval = kDebugInterval;
        }
        InvokeRepeating(kSpawnOne, spawnInterval, spawnInterval);
    }

    // The director's catch-up at its own start reads this interval, and its
    // start may come before this one's: a director already awake gives its
    // interval at wake-up too. Without a director the scene's own stands.
    void TakeDirectorInterval()
    {
        GameDirector director = GameDirector.Instance;
        if (director != null && UsableInterval(director.normalSpawnInterval))
            spawnInterval = director.normalSpawnInterval;
        if (DebugIntervals())
            spawnInterval = kDebugInterval;
    }

    static bool DebugIntervals()
    {
        AppConfigHolder holder = AppConfigHolder.Instance();
        return Debug.isDebugBuild && holder != null && holder.debugOnly;
    }

    static bool UsableInterval(float seconds) { return seconds >= kShortestInterval && !float.IsInfinity(seconds); }

    public void SpawnOne()
    {
        if (pool.Count == 0)
            return;
        GameObject go = pool[0];
        CreaturesResponseController creature = go != null ? go.GetComponent<CreaturesResponseController>() : null;
        if (creature == null)
        {
            Debug.LogLevel1(kNoCreature);
            return;
        }
        creature.Respawn();
        Vector3 point = RandomSpawnPoint();
        go.transform.localPosition = point;
        Debug.LogMessage(string.Format(CultureInfo.InvariantCulture, kSpawned, go.name, point.x, point.y,
                                creature.sprite != null ? creature.sprite.spriteName : ""));
        if (active.Contains(go))
            Debug.LogMessage(kAlreadyActive);
        else
            active.Add(go);
        pool.RemoveAt(0);
    }

    public IEnumerator SpawnBurst(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            SpawnOne();
            yield return null;
        }
    }

    public Vector3 RandomSpawnPoint() { return CreaturesResponseController.RandomPointIn(wanderMin, wanderMax); }

    // Only the return of the last creature on the field empties it: an
    // object that was not on the field changes nothing there.
    public void ReturnToPool(GameObject creatureObject)
    {
        if (pool.Contains(creatureObject))
            Debug.LogLevel1(kAlreadyPooled);
        else
            pool.Add(creatureObject);
        if (active.Remove(creatureObject) && active.Count == 0)
        {
            Action emptied = FieldEmptied;
            if (emptied != null)
                emptied();
        }
    }

    // Clears the field but for the first creature spawned. The cleared ones
    // stop first: delayed calls outlive deactivation, and a cleared creature
    // must not be released or walk while it waits in the pool.
    public void ReturnAll()
    {
        for (int n = active.Count - 1; n >= 1; --n)
        {
            GameObject go = active[n];
            if (go != null)
            {
                CreaturesResponseController creature = go.GetComponent<CreaturesResponseController>();
                if (creature != null)
                    creature.Stop();
                go.SetActiveRecursively(false);
            }
            pool.Add(go);
            active.RemoveAt(n);
        }
    }

    // An interval the engine's timer cannot repeat at (zero, negative, not a
    // number) would stop the spawning for good: it is refused.
    public void SetSpawnInterval(float seconds)
    {
        if (!UsableInterval(seconds))
        {
            Debug.LogLevel1(kBadInterval + spawnInterval);
            return;
        }
        CancelInvoke(kSpawnOne);
        spawnInterval = seconds;
        InvokeRepeating(kSpawnOne, seconds, seconds);
    }
}
