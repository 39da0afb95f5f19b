// Placeholder until the game director lands: only what the screens call.
#pragma warning disable 67, 649
using System;
using QortaEngine;

public class GameDirector : MonoBehaviour
{
    public int[] stageThresholds = { 0, 10, 20, 30 };

    static GameDirector s_Instance;
    public static GameDirector Instance { get { return s_Instance; } }

    void Awake() { s_Instance = this; }

    public static event Action<int> StageChanged;
    public static event Action MaxStageReached;

    public void ShowWelcomeOnce() { }
}
