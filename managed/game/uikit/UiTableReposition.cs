// The size and scale tweens' way to ask the child table above them to lay its
// children out again after a change. The table component fills both hooks
// when it loads; until then no table is found and the tweens stop asking.
using System;
using QortaEngine;

public static class UiTableReposition
{
    // The nearest table on the transform or its ancestors, or null.
    public static Func<Transform, Component> findTable;
    // Marks the table to reposition its children at its next update.
    public static Action<Component> requestReposition;

    // False when there is no table to ask: the caller clears its flag.
    public static bool Request(ref Component cachedTable, Transform from)
    {
        if (!cachedTable)
        {
            cachedTable = findTable != null ? findTable(from) : null;
            if (!cachedTable)
                return false;
        }
        if (requestReposition != null)
            requestReposition(cachedTable);
        return true;
    }
}
