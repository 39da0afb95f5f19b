// Placeholder until the cross-promotion panel lands: the events the game director hears.
using System;
using QortaEngine;

#pragma warning disable 67
public class CrossPromoController : MonoBehaviour
{
    public static event Action Hidden;
    public static event Action Closing;
    public static event Action Collapsed;
    public static event Action Expanded;
}
#pragma warning restore 67
