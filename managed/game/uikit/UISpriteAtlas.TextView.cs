// What fonts ask of their atlas: a sprite by name and whether the atlas's
// material blends premultiplied colours.
using QortaEngine;

public partial class UISpriteAtlas
{
    public UISpriteData AtlasSpriteLookup(string name) { return GetSprite(name); }

    public bool AtlasUsesPremultipliedAlpha()
    {
        Material m = material;
        return m && m.shader && m.shader.name.Contains(UiLiterals.PremultipliedShaderMarker);
    }
}
