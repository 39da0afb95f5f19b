// The transform of user-interface objects: a rectangle placed in its parent's
// by anchors, an anchored position, a size delta and a pivot, kept by the
// engine; the offsets, corners and edge placement are computed here from them.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class RectTransform : Transform
    {
        public enum ParentEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 }
        public enum LayoutAxis { Horizontal = 0, Vertical = 1 }

        public delegate void DrivenPropertiesReapplyHandler(RectTransform driven);

        static DrivenPropertiesReapplyHandler s_ReapplyDrivenProperties;

        public static event DrivenPropertiesReapplyHandler drivenPropertiesReapply
        {
            add { s_ReapplyDrivenProperties = (DrivenPropertiesReapplyHandler)System.Delegate.Combine(s_ReapplyDrivenProperties, value); }
            remove { s_ReapplyDrivenProperties = (DrivenPropertiesReapplyHandler)System.Delegate.Remove(s_ReapplyDrivenProperties, value); }
        }

        // The engine calls this by name when a rectangle wakes or loses its place.
        static void SendReapplyDrivenProperties(RectTransform driven)
        {
            if (s_ReapplyDrivenProperties != null)
                s_ReapplyDrivenProperties(driven);
        }

        public Rect rect { get { Rect value; INTERNAL_get_rect(out value); return value; } }
        public Vector2 anchorMin { get { Vector2 v; INTERNAL_get_anchorMin(out v); return v; } set { INTERNAL_set_anchorMin(ref value); } }
        public Vector2 anchorMax { get { Vector2 v; INTERNAL_get_anchorMax(out v); return v; } set { INTERNAL_set_anchorMax(ref value); } }
        public Vector2 anchoredPosition { get { Vector2 v; INTERNAL_get_anchoredPosition(out v); return v; } set { INTERNAL_set_anchoredPosition(ref value); } }
        public Vector2 sizeDelta { get { Vector2 v; INTERNAL_get_sizeDelta(out v); return v; } set { INTERNAL_set_sizeDelta(ref value); } }
        public Vector2 pivot { get { Vector2 v; INTERNAL_get_pivot(out v); return v; } set { INTERNAL_set_pivot(ref value); } }

        public extern Object drivenByObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int drivenProperties
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Vector3 anchoredPositionWithDepth
        {
            get { Vector2 a = anchoredPosition; return new Vector3(a.x, a.y, localPosition.z); }
            set
            {
                anchoredPosition = new Vector2(value.x, value.y);
                Vector3 local = localPosition;
                local.z = value.z;
                localPosition = local;
            }
        }

        public Vector2 lowerLeftOffset
        {
            get { return anchoredPosition - Scale(sizeDelta, pivot); }
            set
            {
                Vector2 change = value - lowerLeftOffset;
                sizeDelta = sizeDelta - change;
                anchoredPosition = anchoredPosition + Scale(change, Vector2.one - pivot);
            }
        }

        public Vector2 upperRightOffset
        {
            get { return anchoredPosition + Scale(sizeDelta, Vector2.one - pivot); }
            set
            {
                Vector2 change = value - upperRightOffset;
                sizeDelta = sizeDelta + change;
                anchoredPosition = anchoredPosition + Scale(change, pivot);
            }
        }

        // Bottom-left, top-left, top-right, bottom-right.
        public void GetCornersLocal(Vector3[] corners)
        {
            if (corners == null || corners.Length < 4)
            {
                Debug.LogLevel2("Calling GetCornersLocal with an array that is null or has less than 4 elements.");
                return;
            }
            FillLocalCorners(corners);
        }

        public void GetCornersWorld(Vector3[] corners)
        {
            if (corners == null || corners.Length < 4)
            {
                Debug.LogLevel2("Calling GetCornersWorld with an array that is null or has less than 4 elements.");
                return;
            }
            FillLocalCorners(corners);
            Transform self = transform;
            for (int i = 0; i < 4; i++)
                corners[i] = self.LocalPointToWorld(corners[i]);
        }

        void FillLocalCorners(Vector3[] corners)
        {
            Rect r = rect;
            corners[0] = new Vector3(r.x, r.y, 0.0f);
            corners[1] = new Vector3(r.x, r.y + r.height, 0.0f);
            corners[2] = new Vector3(r.x + r.width, r.y + r.height, 0.0f);
            corners[3] = new Vector3(r.x + r.width, r.y, 0.0f);
        }

        public void PlaceAtParentEdge(ParentEdge edge, float inset, float size)
        {
            int axis = (edge == ParentEdge.Top || edge == ParentEdge.Bottom) ? 1 : 0;
            bool far = edge == ParentEdge.Right || edge == ParentEdge.Top;
            float a = far ? 1.0f : 0.0f;
            Vector2 v = anchorMin;
            v[axis] = a;
            anchorMin = v;
            v = anchorMax;
            v[axis] = a;
            anchorMax = v;
            Vector2 d = sizeDelta;
            d[axis] = size;
            sizeDelta = d;
            Vector2 p = anchoredPosition;
            p[axis] = far ? -inset - size * (1.0f - pivot[axis]) : inset + size * pivot[axis];
            anchoredPosition = p;
        }

        public void SetSizeAlongAxis(LayoutAxis axis, float size)
        {
            int i = (int)axis;
            Vector2 d = sizeDelta;
            d[i] = size - ParentSize[i] * (anchorMax[i] - anchorMin[i]);
            sizeDelta = d;
        }

        Vector2 ParentSize
        {
            get
            {
                RectTransform parentRect = parent as RectTransform;
                if (!parentRect)
                    return Vector2.zero;
                Rect r = parentRect.rect;
                return new Vector2(r.width, r.height);
            }
        }

        Rect RectRelativeToParentCorner
        {
            get
            {
                Rect r = rect;
                Vector2 q = lowerLeftOffset + Scale(pivot, new Vector2(r.width, r.height));
                Transform up = parent;
                if (up)
                {
                    RectTransform parentRect = up.FindComponentTyped<RectTransform>();
                    if (parentRect)
                    {
                        Rect pr = parentRect.rect;
                        q = q + Scale(anchorMin, new Vector2(pr.width, pr.height));
                    }
                }
                return new Rect(r.x + q.x, r.y + q.y, r.width, r.height);
            }
        }

        static Vector2 Scale(Vector2 a, Vector2 b) { return new Vector2(a.x * b.x, a.y * b.y); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMin(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMin(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMax(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMax(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchoredPosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchoredPosition(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_sizeDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_sizeDelta(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pivot(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pivot(ref Vector2 value);
    }
}
