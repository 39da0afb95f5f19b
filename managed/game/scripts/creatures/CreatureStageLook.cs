// How a creature looks in one stage: which atlas set and which atlas of it.
using System;

[Serializable]
public class CreatureStageLook
{
    public bool useAlternate;
    public int atlasIndex;
}
