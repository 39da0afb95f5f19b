// Placeholder until the bonus mode lands: only what the screens call.
#pragma warning disable 649
using QortaEngine;

public class BonusModeController : MonoBehaviour
{
    public bool isActive { get; set; }

    static BonusModeController s_Instance;
    public static BonusModeController Instance { get { return s_Instance; } }
}
