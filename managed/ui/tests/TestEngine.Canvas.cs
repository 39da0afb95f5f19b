// The canvas's built-in shaders listed for the host, as the data builder lists them for the player.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MapCanvasShaders();
        // A new "UI/Default" as the data builder writes it, parsed for the current (Mesa) device.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Shader NewCanvasDefaultShader();
        // Fonts whose glyph texture is rebuilt call their managed callback, as in the player.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FollowFontTextureRebuilds();
        // 0 makes a dynamic font a bitmap one of the same size.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetFontConvertCase(Font font, int value);
        // Sets where the sprite lies in its texture and where that part starts in the sprite's rect.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void PlaceSpriteInTexture(Sprite sprite, ref Rect textureRect, ref Vector2 offset);
    }
}
