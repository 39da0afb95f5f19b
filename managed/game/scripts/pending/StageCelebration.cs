// Placeholder until the stage celebration lands: only what the screens call.
#pragma warning disable 649
using QortaEngine;

public class StageCelebration : MonoBehaviour
{
    public bool playing;

    static StageCelebration s_Instance;
    public static StageCelebration Instance { get { return s_Instance; } }

    public bool IsPlaying() { return false; }
}
