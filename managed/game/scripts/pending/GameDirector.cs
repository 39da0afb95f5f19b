// Stand-in for the director of the play field until its own branch lands:
// only the members the creatures, the spawner and the catcher call.
#pragma warning disable 67
using System;
using QortaEngine;

public class GameDirector : MonoBehaviour
{
    public float bonusSpawnInterval = 1f;
    public float normalSpawnInterval = 15f;

    public static event Action<int> StageChanged;

    public static GameDirector Instance { get { return null; } }

    public void AddPoints() { }
    public void ResetProgress() { }
}
