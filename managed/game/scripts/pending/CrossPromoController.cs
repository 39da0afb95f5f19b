// Stand-in for the cross-promotion panel until its own branch lands.
using QortaEngine;

public class CrossPromoController : MonoBehaviour
{
    public static CrossPromoController Instance { get { return null; } }

    public bool IsNotExpanded { get { return false; } }
}
