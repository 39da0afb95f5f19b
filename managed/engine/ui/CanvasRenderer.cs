// Hands one UI element's quads, colour, material and texture to its canvas.
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class CanvasRenderer : Component
    {
        const int kMaxVertices = 65535;
        const string kTooManyVertices = "Number of vertices set is {0}, which exceeds the maximum of {1}; nothing is drawn.";

        public void SetColor(Color color) { INTERNAL_CALL_SetColor(this, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color GetColor();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetAlpha();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetAlpha(float alpha);

        public extern bool isMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetMaterial(Material material, Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Material GetMaterial();

        // Too many vertices: a warning, and the caller's list is emptied.
        public void SetVertexListChecked(List<UIVertex> vertices)
        {
            if (vertices != null && vertices.Count > kMaxVertices)
            {
                Debug.LogLevel1WithContext(string.Format(kTooManyVertices, vertices.Count, kMaxVertices), this);
                vertices.Clear();
            }
            SetVerticesInternal(vertices);
        }

        // Too many vertices: a warning, and none are handed over.
        public void SetVerticesChecked(UIVertex[] vertices, int size)
        {
            if (size > kMaxVertices)
            {
                Debug.LogLevel1WithContext(string.Format(kTooManyVertices, size, kMaxVertices), this);
                size = 0;
            }
            SetVerticesInternalArray(vertices, size);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Clear();

        public extern int relativeDepth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int absoluteDepth { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(CanvasRenderer self, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetVerticesInternal(List<UIVertex> vertices);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetVerticesInternalArray(UIVertex[] vertices, int size);
    }
}
