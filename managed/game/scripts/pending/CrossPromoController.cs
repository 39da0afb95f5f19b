// Placeholder until the cross-promotion panel lands: only what the screens call.
#pragma warning disable 649
using System;
using QortaEngine;

public class CrossPromoController : MonoBehaviour
{
    static CrossPromoController s_Instance;
    public static CrossPromoController Instance { get { return s_Instance; } }

    public Func<bool> OpenGate { set { } }
    public bool IsNotExpanded { get { return false; } }

    public void SetState(PromoPanelState s) { }
}
