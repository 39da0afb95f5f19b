// A sound clip under the name the game's scripts ask for it by.
using System;
using QortaEngine;

[Serializable]
public class NamedClip
{
    public string name;
    public AudioClip clip;
}
