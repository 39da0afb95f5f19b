// The widget orders the tools renumber depths by: within a panel by depth,
// then by material so that equal depths sharing one stay together, and across
// panels by the panels' order first.
using QortaEngine;

public partial class UIWidget
{
    public static int CompareInPanel(UIWidget a, UIWidget b)
    {
        if (a.mDepth != b.mDepth)
            return a.mDepth < b.mDepth ? -1 : 1;
        Material ma = a.material, mb = b.material;
        if (ReferenceEquals(ma, mb) || (!ma && !mb))
            return 0;
        if (ma && mb)
            return ma.GetInstanceID() < mb.GetInstanceID() ? -1 : 1;
        return ma ? -1 : 1;
    }

    public static int CompareFull(UIWidget a, UIWidget b)
    {
        int byPanel = UIPanel.ComparePanels(a.panel, b.panel);
        return byPanel != 0 ? byPanel : CompareInPanel(a, b);
    }
}
