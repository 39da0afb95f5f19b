// Stand-in until the game director lands: the stage table the screens read and
// the scene singleton's registration.
using QortaEngine;

public class GameDirector : MonoBehaviour
{
    public int[] stageThresholds = { 0, 10, 20, 30 };

    static GameDirector s_Instance;
    public static GameDirector Instance { get { return s_Instance; } }

    void Awake() { s_Instance = this; }
}
