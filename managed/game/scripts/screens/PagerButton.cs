// The stage info panel's previous, next and close buttons; paging buttons are
// bright while they can page further.
using QortaEngine;

public enum PagerKind
{
    Previous = 0,
    Next = 1,
    Close = 2
}

public class PagerButton : MonoBehaviour
{
    public StageInfoController owner;
    public UIWidget secondaryWidget;
    public UIWidget mainWidget;
    public PagerKind kind;
    public Color dimColor = new Color(0.5f, 0.5f, 0.5f, 1f);
    public Color brightColor = new Color(1f, 1f, 1f, 1f);

    // The kit's tap on the button.
    void OnUiClick() { OnTapped(); }

    public void OnTapped() { owner.OnPagerButton(kind); }

    public void SetBright(bool on)
    {
        Color color = on ? brightColor : dimColor;
        mainWidget.color = color;
        if (secondaryWidget != null)
            secondaryWidget.color = color;
    }
}
