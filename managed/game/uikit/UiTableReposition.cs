// The size and scale tweens' way to ask the child table above them to lay its
// children out again after a change: the nearest TableLayout on the transform
// or above is marked pending. Both hooks stay replaceable for tests.
using System;
using QortaEngine;

public static class UiTableReposition
{
    // The nearest table on the transform or its ancestors, or null.
    public static Func<Transform, Component> findTable = t => UiTools.ComponentUpward<TableLayout>(t);
    // Marks the table to reposition its children at its next update.
    public static Action<Component> requestReposition = c =>
    {
        TableLayout table = c as TableLayout;
        if (table)
            table.SetLayoutPending(true);
    };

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
