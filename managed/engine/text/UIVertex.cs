// One vertex of generated UI geometry, laid out as the engine writes it
// (60 bytes).
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct UIVertex
    {
        public Vector3 position;
        public Vector3 normal;
        public Color32 color;
        public Vector2 texCoord0;
        public Vector2 texCoord1;
        public Vector4 tangent;

        static readonly Color32 defaultColor;
        static readonly Vector4 defaultTangent;

        // At the origin, facing back along z, white, untextured.
        public static UIVertex defaultVertex;

        static UIVertex()
        {
            defaultColor = new Color32(255, 255, 255, 255);
            defaultTangent = new Vector4(1.0f, 0.0f, 0.0f, -1.0f);
            defaultVertex = new UIVertex {
                position = new Vector3(0.0f, 0.0f, 0.0f), normal = new Vector3(0.0f, 0.0f, -1.0f), color = defaultColor,
                texCoord0 = new Vector2(0.0f, 0.0f), texCoord1 = new Vector2(0.0f, 0.0f), tangent = defaultTangent
            };
        }
    }
}
