// What interface code needs to build sliced sprite meshes: texture
// coordinates inside and around the border, padding and minimum size.
using System.Runtime.CompilerServices;

namespace QortaEngine.Sprites
{
    public sealed class DataUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetInnerUV(Sprite sprite);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetOuterUV(Sprite sprite);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetPadding(Sprite sprite);

        public static Vector2 MinimumSize(Sprite sprite)
        {
            Vector2 value = new Vector2();
            Internal_GetMinSize(sprite, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetMinSize(Sprite sprite, out Vector2 output);
    }
}
