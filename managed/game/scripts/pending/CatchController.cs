// Stands in for the catch controller until its branch lands: the member the
// bonus mode reaches.
using QortaEngine;

public class CatchController : MonoBehaviour
{
    static CatchController s_Instance;
    public static CatchController Instance { get { return s_Instance; } }

    void Awake() { s_Instance = this; }

    public void SetCatcherFast(bool fast) { }
}
