// One named rectangle of a sprite atlas's texture, in texture pixels with y
// measured from the top, with the borders used by sliced drawing and the
// margins trimmed away when the atlas was packed.
[System.Serializable]
public class UISpriteData
{
    public string name = UiLiterals.DefaultSpriteName;
    public int x;
    public int y;
    public int width;
    public int height;
    public int borderLeft;
    public int borderRight;
    public int borderTop;
    public int borderBottom;
    public int paddingLeft;
    public int paddingRight;
    public int paddingTop;
    public int paddingBottom;

    public bool SpriteHasBorder() { return (borderLeft | borderRight | borderTop | borderBottom) != 0; }
    public bool SpriteHasPadding() { return (paddingLeft | paddingRight | paddingTop | paddingBottom) != 0; }

    public void SetSpriteRect(int x, int y, int width, int height)
    {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    public void SetSpritePadding(int left, int bottom, int right, int top)
    {
        paddingLeft = left;
        paddingBottom = bottom;
        paddingRight = right;
        paddingTop = top;
    }

    public void SetSpriteBorder(int left, int bottom, int right, int top)
    {
        borderLeft = left;
        borderBottom = bottom;
        borderRight = right;
        borderTop = top;
    }

    public void CopySpriteFrom(UISpriteData other)
    {
        name = other.name;
        SetSpriteRect(other.x, other.y, other.width, other.height);
        CopySpriteBorderFrom(other);
        paddingLeft = other.paddingLeft;
        paddingRight = other.paddingRight;
        paddingTop = other.paddingTop;
        paddingBottom = other.paddingBottom;
    }

    public void CopySpriteBorderFrom(UISpriteData other)
    {
        borderLeft = other.borderLeft;
        borderRight = other.borderRight;
        borderTop = other.borderTop;
        borderBottom = other.borderBottom;
    }
}
