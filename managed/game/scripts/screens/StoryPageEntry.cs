// One page of a story: its picture's resource name, the key of its text and
// the layout it is drawn into.
using System;

[Serializable]
public class StoryPageEntry
{
    public string pictureName;
    public string textKey;
    public int layoutId;
}
