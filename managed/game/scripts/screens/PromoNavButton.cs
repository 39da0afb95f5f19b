// The cross-promotion panel's toggle and paging buttons; a button that cannot
// act is dimmed and stops taking taps.
using QortaEngine;

public enum PromoNavAction
{
    Toggle = 0,
    PreviousPage = 1,
    NextPage = 2
}

public class PromoNavButton : MonoBehaviour
{
    public CrossPromoController owner;
    public UIWidget frameWidget;
    public UIWidget iconWidget;
    public PromoNavAction action;
    public Color enabledColor = Color.white;
    public Color disabledColor = new Color(0.5f, 0.5f, 0.5f, 1f);

    // The kit's tap on the button.
    void OnUiClick() { OnTapped(); }

    public void OnTapped() { owner.OnNavAction(action); }

    public void SetInteractable(bool on)
    {
        Collider2D hit = FindComponentTyped<Collider2D>();
        if (hit != null)
            hit.enabled = on;
        Color color = on ? enabledColor : disabledColor;
        if (frameWidget != null)
            frameWidget.color = color;
        if (iconWidget != null)
            iconWidget.color = color;
    }
}
