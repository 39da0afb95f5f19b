// The demo's masked panel and its child, one graphic class coloured by the
// object's name: the panel (which carries the mask) and the child that
// overflows it. The data builder's DataFolderMaskedPanel holds the same
// colours for the frame test.
using QortaEngine;
using QortaEngine.UI;

public class DemoMaskGraphic : StencilMaskableGraphic
{
    public static readonly Color32 PanelColour = new Color32(230, 190, 40, 255);
    public static readonly Color32 ChildColour = new Color32(110, 40, 200, 255);

    protected override void Awake()
    {
        base.Awake();
        tintColor = name == "Masked Child" ? ChildColour : PanelColour;
    }
}
