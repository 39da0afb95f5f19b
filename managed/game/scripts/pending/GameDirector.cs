// Stands in for the game director until its branch lands: the members the
// bonus mode, the progress label and the bonus gauge reach.
#pragma warning disable 0067
using System;
using QortaEngine;

public class GameDirector : MonoBehaviour
{
    public float bonusSpawnInterval = 1.0f;
    public float normalSpawnInterval = 15.0f;
    public int bonusDuration = 20;
    public int bonusPointsNeeded = 2;

    static GameDirector s_Instance;
    public static GameDirector Instance { get { return s_Instance; } }

    public static event Action<int> StageChanged;
    public static event Action<int, int> ProgressChanged;

    void Awake() { s_Instance = this; }

    public int PointsNeeded() { return 0; }
    public void ShowAdFailedNotice() { }
}
