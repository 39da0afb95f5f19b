// Placeholder until the creature behaviour lands: only what the screens call.
#pragma warning disable 67
using System;
using QortaEngine;

public class CreaturesResponseController : MonoBehaviour
{
    public static event Action Released;
}
