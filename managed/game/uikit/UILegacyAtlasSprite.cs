// A sprite record of the atlas's older stored format: floating-point outer and
// inner rectangles (pixels or texture coordinates, as the atlas says) and
// paddings as fractions of the outer size. The atlas converts these once.
using QortaEngine;

[System.Serializable]
public class UILegacyAtlasSprite
{
    public string name = UiLiterals.DefaultLegacySpriteName;
    public Rect outer = new Rect(0f, 0f, 1f, 1f);
    public Rect inner = new Rect(0f, 0f, 1f, 1f);
    public float paddingLeft;
    public float paddingRight;
    public float paddingTop;
    public float paddingBottom;

    public bool HasPadding() { return paddingLeft != 0f || paddingRight != 0f || paddingTop != 0f || paddingBottom != 0f; }
}
