// Placeholder until the creature spawner lands: what the game director's catch-up calls.
using QortaEngine;

public class CreatureSpawnController : MonoBehaviour
{
    public static CreatureSpawnController Instance { get { return null; } }

    public float spawnInterval = 1f;

    public void SpawnOne() { }
}
