// Which tools may see and save an object; stored as bits 15 to 18 of the
// object's flags word.
using System;

namespace QortaEngine
{
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSave = 4,
        NotEditable = 8,
        HideAndDontSave = 13,
    }
}
