// Swaps the sprite of a sprite widget with the interaction state of its
// object: normal, hovered, pressed and disabled.
using QortaEngine;

public class SpriteStateButton : MonoBehaviour
{
    public UISpriteWidget targetSprite;
    public string normalSprite;
    public string hoverSprite;
    public string pressedSprite;
    public string disabledSprite;
    public bool snapToPixels = true;

    // The collider's switch, 3D first, then 2D.
    public bool isEnabled
    {
        get
        {
            Collider c = FindComponentTyped<Collider>();
            if (c)
                return c.enabled;
            Collider2D c2 = FindComponentTyped<Collider2D>();
            return c2 && c2.enabled;
        }
        set
        {
            Collider c = FindComponentTyped<Collider>();
            if (c)
            {
                if (c.enabled != value)
                {
                    c.enabled = value;
                    RefreshSprite();
                }
                return;
            }
            Collider2D c2 = FindComponentTyped<Collider2D>();
            if (c2 && c2.enabled != value)
            {
                c2.enabled = value;
                RefreshSprite();
            }
        }
    }

    protected void Start()
    {
        if (!targetSprite)
            targetSprite = FindComponentTyped<UISpriteWidget>();
        RefreshSprite();
    }

    protected void OnValidate()
    {
        if (!targetSprite)
            return;
        if (string.IsNullOrEmpty(normalSprite)) normalSprite = targetSprite.spriteName;
        if (string.IsNullOrEmpty(hoverSprite)) hoverSprite = targetSprite.spriteName;
        if (string.IsNullOrEmpty(pressedSprite)) pressedSprite = targetSprite.spriteName;
        if (string.IsNullOrEmpty(disabledSprite)) disabledSprite = targetSprite.spriteName;
    }

    public void RefreshSprite()
    {
        if (!targetSprite)
            return;
        if (isEnabled)
            ShowSprite(UICamera.IsPointedOrFocused(gameObject) ? hoverSprite : normalSprite);
        else
            ShowSprite(disabledSprite);
    }

    void OnUiHover(bool over)
    {
        if (isEnabled && targetSprite)
            ShowSprite(over ? hoverSprite : normalSprite);
    }

    void OnUiPress(bool down)
    {
        if (down)
            ShowSprite(pressedSprite);
        else
            RefreshSprite();
    }

    void ShowSprite(string name)
    {
        if (!targetSprite || !targetSprite.atlas || targetSprite.atlas.AtlasSpriteLookup(name) == null)
            return;
        targetSprite.spriteName = name;
        if (snapToPixels)
            targetSprite.SnapToPixels();
    }
}
