// A 2D image cut from a texture: its rectangle, pivot, scale from pixels to
// units, border, and where its pixels lie in a packed texture.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Sprite : Object
    {
        public static Sprite CreateWithBorder(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, uint extrude, SpriteMeshShape meshType, Vector4 border)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsToUnits, extrude, meshType, ref border);
        }

        public static Sprite CreateWithMeshType(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, uint extrude, SpriteMeshShape meshType)
        {
            return CreateWithBorder(texture, rect, pivot, pixelsToUnits, extrude, meshType, Vector4.zero);
        }

        public static Sprite CreateWithExtrude(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, uint extrude)
        {
            return CreateWithBorder(texture, rect, pivot, pixelsToUnits, extrude, SpriteMeshShape.Tight, Vector4.zero);
        }

        public static Sprite CreateZeroBorder(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits)
        {
            return CreateWithBorder(texture, rect, pivot, pixelsToUnits, 0, SpriteMeshShape.Tight, Vector4.zero);
        }

        public static Sprite CreateWithPivot(Texture2D texture, Rect rect, Vector2 pivot)
        {
            return CreateWithBorder(texture, rect, pivot, 100.0f, 0, SpriteMeshShape.Tight, Vector4.zero);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Sprite INTERNAL_CALL_Create(Texture2D texture, ref Rect rect, ref Vector2 pivot, float pixelsToUnits, uint extrude, SpriteMeshShape meshType, ref Vector4 border);

        public extern Bounds bounds { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rect rect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float pixelsPerUnit { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Texture2D texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Raises for a tightly packed sprite, whose pixels form no rectangle.
        public extern Rect textureRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Vector2 textureRectOffset
        {
            get { Vector2 value; Internal_GetTextureRectOffset(this, out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureRectOffset(Sprite sprite, out Vector2 output);

        public extern bool packed { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Both raise for a sprite that is not packed.
        public extern SpritePackKind packingMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SpritePackTurn packingRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector4 border { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public enum SpriteMeshShape
    {
        FullRect = 0,
        Tight = 1,
    }

    public enum SpritePackKind
    {
        Tight = 0,
        Rectangle = 1,
    }

    public enum SpritePackTurn
    {
        None = 0,
        Any = 15,
    }
}
