// The record a 3D ray or sweep fills: the engine writes it field by field
// through a pointer, so its layout is the engine's (the collider reference
// last, pointer-sized). The accessors derive the body, the transform, the
// texture and lightmap coordinates and the barycentric coordinate.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        int m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;

        public Vector3 point { get { return m_Point; } set { m_Point = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public int triangleIndex { get { return m_FaceID; } }
        public Collider collider { get { return m_Collider; } }

        public Vector3 barycentricCoordinate
        {
            get { return new Vector3(1.0f - (m_UV.x + m_UV.y), m_UV.x, m_UV.y); }
            set { m_UV = new Vector2(value.y, value.z); }
        }

        public Rigidbody rigidbody { get { return collider != null ? collider.attachedRigidbody : null; } }

        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                if (collider != null)
                    return collider.transform;
                return null;
            }
        }

        public Vector2 textureCoord { get { return CalculateRaycastTexCoord(collider, m_UV, m_Point, m_FaceID, 0); } }
        public Vector2 textureCoord2 { get { return CalculateRaycastTexCoord(collider, m_UV, m_Point, m_FaceID, 1); } }
        public Vector2 textureCoord1 { get { return textureCoord2; } }

        // The renderer's lightmap tiling and offset (scale x, scale y, offset
        // x, offset y). The managed rendering API fills this in with its
        // Renderer.lightmapTilingOffset; until then a renderer maps nothing.
        internal static Func<Component, Vector4> lightmapTilingOffsetOf = delegate { return new Vector4(1.0f, 1.0f, 0.0f, 0.0f); };

        public Vector2 lightmapCoord
        {
            get
            {
                Vector2 coord = CalculateRaycastTexCoord(collider, m_UV, m_Point, m_FaceID, 1);
                if (collider.renderer != null)
                {
                    Vector4 tiling = lightmapTilingOffsetOf(collider.renderer);
                    coord.x = coord.x * tiling.x + tiling.z;
                    coord.y = coord.y * tiling.y + tiling.w;
                }
                return coord;
            }
        }

        static Vector2 CalculateRaycastTexCoord(Collider collider, Vector2 uv, Vector3 point, int face, int textcoord)
        {
            Vector2 result;
            INTERNAL_CALL_CalculateRaycastTexCoord(out result, collider, ref uv, ref point, face, textcoord);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_CalculateRaycastTexCoord(out Vector2 value, Collider collider, ref Vector2 uv, ref Vector3 point, int face, int textcoord);
    }
}
