// Stands in for the bonus gauge until it lands: the members the bonus mode reaches.
using QortaEngine;

public class BonusGaugeButton : MonoBehaviour
{
    public static BonusGaugeButton Instance { get { return null; } }

    public void SetReadyTint(bool ready) { }
}
