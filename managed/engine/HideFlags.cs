// Which tools may see and save an object; stored as bits 15 to 18 of the
// object's flags word.
using System;

namespace QortaEngine
{
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideFromObjectList = 1,
        HideInInspector = 2,
        NeverSaved = 4,
        NotEditable = 8,
        // HideFromObjectList, NeverSaved and NotEditable together.
        HiddenNeverSaved = 13,
    }
}
