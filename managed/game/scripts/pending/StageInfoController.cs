// Stand-in for the stage information panel until its own branch lands.
using QortaEngine;

public class StageInfoController : MonoBehaviour
{
    public static StageInfoController Instance { get { return null; } }

    public bool IsShown { get { return false; } }
}
