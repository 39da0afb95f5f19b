// The layout tree of one GUI owner or one window: the group open now, the
// stack of open groups (the top group at the bottom) and the holder of the
// free groups that areas make.
using System.Collections.Generic;

namespace QortaEngine
{
    public partial class GUILayoutUtility
    {
        internal sealed class LayoutCache
        {
            internal GUILayoutItemGroup currentGroup = new GUILayoutItemGroup();
            internal Stack<GUILayoutItemGroup> groupStack = new Stack<GUILayoutItemGroup>();
            internal GUILayoutItemGroup windowsGroup = new GUILayoutItemGroup();

            internal LayoutCache() { groupStack.Push(currentGroup); }

            // Shares the other cache's three objects.
            internal LayoutCache(LayoutCache other) : this()
            {
                currentGroup = other.currentGroup;
                groupStack = other.groupStack;
                windowsGroup = other.windowsGroup;
            }

            internal void CopyFrom(LayoutCache other)
            {
                currentGroup = other.currentGroup;
                groupStack = other.groupStack;
                windowsGroup = other.windowsGroup;
            }
        }
    }
}
