// The game's own stored type: a sprite as its texture, rectangle, pivot,
// pixels per unit and name, with no count or version of its own.
using QortaEngine;

public sealed class TolqSpriteType : TolqType
{
    public TolqSpriteType() : base(typeof(Sprite)) { key = 31; }

    // The pivot and the pixels per unit come from the sprite's local bounds,
    // worked in double precision and stored as floats.
    public override void Write(object value, TolqWriter writer)
    {
        Sprite sprite = (Sprite)value;
        Bounds bounds = sprite.bounds;
        Vector3 centre = bounds.center, extents = bounds.extents;
        Vector2 pivot = new Vector2((float)((-(double)centre.x / extents.x) / 2.0 + 0.5),
                                    (float)((-(double)centre.y / extents.y) / 2.0 + 0.5));
        float pixelsPerUnit = (float)((double)sprite.textureRect.width / ((double)extents.x * 2.0));
        writer.Write(sprite.texture);
        writer.Write(sprite.rect);
        writer.Write(pivot);
        writer.Write(pixelsPerUnit);
        writer.Write(sprite.name);
    }

    public override object Read(TolqReader reader)
    {
        Texture2D texture = reader.Read<Texture2D>();
        Rect rect = reader.Read<Rect>();
        Vector2 pivot = reader.Read<Vector2>();
        float pixelsPerUnit = reader.Read<float>();
        Sprite sprite = Sprite.CreateWithBorder(texture, rect, pivot, pixelsPerUnit, 0, SpriteMeshShape.Tight, Vector4.zero);
        sprite.name = reader.ReadString();
        return sprite;
    }
}
