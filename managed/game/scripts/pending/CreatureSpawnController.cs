// Stands in for the creature spawner until its branch lands: the members the
// bonus mode and the bonus gauge reach.
#pragma warning disable 0067
using System;
using System.Collections;
using QortaEngine;

public class CreatureSpawnController : MonoBehaviour
{
    public float spawnInterval = 1.0f;

    static CreatureSpawnController s_Instance;
    public static CreatureSpawnController Instance { get { return s_Instance; } }

    public static event Action FieldEmptied;

    void Awake() { s_Instance = this; }

    public IEnumerator SpawnBurst(int count) { yield break; }
    public void SetSpawnInterval(float seconds) { spawnInterval = seconds; }
}
