// One story as the scene designer fills it in: its pages in order, its id (1 the
// introduction, a stage number, or the number of stage thresholds for the
// ending) and which end label its last page's button shows.
using System;
using System.Collections.Generic;

[Serializable]
public class StorySetting
{
    public List<StoryPageEntry> pages = new List<StoryPageEntry>();
    public int id;
    public bool hasEndLabel;
    public bool hasAltEndLabel;
}
