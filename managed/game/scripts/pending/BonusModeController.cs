// Stand-in for the bonus mode until its own branch lands: the end event the
// creatures listen to.
#pragma warning disable 67
using System;
using QortaEngine;

public class BonusModeController : MonoBehaviour
{
    public static event Action BonusEnded;
}
