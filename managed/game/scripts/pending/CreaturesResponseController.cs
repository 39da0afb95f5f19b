// Placeholder until the creatures land: the release the game director hears.
using System;
using QortaEngine;

#pragma warning disable 67
public class CreaturesResponseController : MonoBehaviour
{
    public static event Action Released;
}
#pragma warning restore 67
