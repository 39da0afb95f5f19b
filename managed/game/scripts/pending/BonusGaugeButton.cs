// Placeholder until the bonus gauge lands: only what the screens call.
#pragma warning disable 649
using QortaEngine;

public class BonusGaugeButton : MonoBehaviour
{
    static BonusGaugeButton s_Instance;
    public static BonusGaugeButton Instance { get { return s_Instance; } }

    public void OnUiClick() { }
}
