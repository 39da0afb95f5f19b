// Placeholder until the bonus mode lands: what the game director asks of it and hears from it.
using System;
using QortaEngine;

#pragma warning disable 67
public class BonusModeController : MonoBehaviour
{
    public static BonusModeController Instance { get { return null; } }
    public static event Action BonusStarted;
    public static event Action BonusEnded;

    public bool isActive { get; set; }

    public static void AddOne() { }
}
#pragma warning restore 67
