// Placeholder until the stage info panel lands: only what the screens call.
#pragma warning disable 649
using QortaEngine;

public class StageInfoController : MonoBehaviour
{
    public bool isShown;

    static StageInfoController s_Instance;
    public static StageInfoController Instance { get { return s_Instance; } }

    public void Show(bool shown) { }
}
