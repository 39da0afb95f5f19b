// Hit tests, screen-to-rectangle conversions, pixel snapping, hierarchy bounds
// and layout mirroring for rectangle transforms.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class RectTransformUtility
    {
        static Vector3[] s_Corners;

        static RectTransformUtility() { s_Corners = new Vector3[4]; }

        RectTransformUtility() {}

        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera cam)
        {
            return INTERNAL_CALL_RectangleContainsScreenPoint(rect, ref screenPoint, cam);
        }

        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas)
        {
            Vector2 value;
            INTERNAL_CALL_PixelAdjustPoint(ref point, elementTransform, canvas, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas);

        public static bool ScreenPointToWorldPointOnRectPlane(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector3 worldPoint)
        {
            worldPoint = Vector3.zero;
            Ray ray = RayFromScreenPoint(cam, screenPoint);
            Plane plane = new Plane(rect.rotation * new Vector3(0.0f, 0.0f, -1.0f), rect.position);
            float distance;
            if (!plane.Raycast(ray, out distance))
                return false;
            worldPoint = ray.PointAtDistance(distance);
            return true;
        }

        public static bool ScreenPointToLocalPointOnRectPlane(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector2 localPoint)
        {
            localPoint = Vector2.zero;
            Vector3 world;
            if (!ScreenPointToWorldPointOnRectPlane(rect, screenPoint, cam, out world))
                return false;
            Vector3 local = rect.WorldPointToLocal(world);
            localPoint = new Vector2(local.x, local.y);
            return true;
        }

        public static Ray RayFromScreenPoint(Camera cam, Vector2 screenPos)
        {
            if (cam != null)
                return cam.ScreenPointToRay(new Vector3(screenPos.x, screenPos.y, 0.0f));
            return new Ray(new Vector3(screenPos.x, screenPos.y, -100.0f), new Vector3(0.0f, 0.0f, 1.0f));
        }

        public static Vector2 WorldPointToScreenPoint(Camera cam, Vector3 worldPoint)
        {
            if (cam == null)
                return new Vector2(worldPoint.x, worldPoint.y);
            Vector3 screen = cam.WorldToScreenPoint(worldPoint);
            return new Vector2(screen.x, screen.y);
        }

        public static Bounds RelativeBoundsOfRectTransforms(Transform trans) { return RelativeBoundsOfRectTransforms(trans, trans); }

        public static Bounds RelativeBoundsOfRectTransforms(Transform root, Transform child)
        {
            RectTransform[] rects = child.CollectComponentsBelowTypedFlagged<RectTransform>(false);
            if (rects.Length == 0)
                return new Bounds(Vector3.zero, Vector3.zero);
            Vector3 min = new Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
            Vector3 max = -min;
            Matrix4x4 toRoot = root.worldToLocalMatrix;
            for (int i = 0; i < rects.Length; i++)
            {
                rects[i].GetCornersWorld(s_Corners);
                for (int c = 0; c < 4; c++)
                {
                    Vector3 p = toRoot.TransformPointAffine(s_Corners[c]);
                    min = Vector3.Min(p, min);
                    max = Vector3.Max(p, max);
                }
            }
            Bounds bounds = new Bounds(min, Vector3.zero);
            bounds.GrowToPoint(max);
            return bounds;
        }

        public static void MirrorLayoutOnAxis(RectTransform rect, int axis, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
                foreach (RectTransform child in RectChildren(rect))
                    MirrorLayoutOnAxis(child, axis, false, true);
            Vector2 pivot = rect.pivot;
            pivot[axis] = 1.0f - pivot[axis];
            rect.pivot = pivot;
            if (keepPositioning)
                return;
            Vector2 position = rect.anchoredPosition;
            position[axis] = -position[axis];
            rect.anchoredPosition = position;
            Vector2 anchorMin = rect.anchorMin;
            Vector2 anchorMax = rect.anchorMax;
            float old = anchorMin[axis];
            anchorMin[axis] = 1.0f - anchorMax[axis];
            anchorMax[axis] = 1.0f - old;
            rect.anchorMin = anchorMin;
            rect.anchorMax = anchorMax;
        }

        public static void SwapLayoutAxes(RectTransform rect, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
                foreach (RectTransform child in RectChildren(rect))
                    SwapLayoutAxes(child, false, true);
            rect.pivot = SwapComponents(rect.pivot);
            rect.sizeDelta = SwapComponents(rect.sizeDelta);
            if (keepPositioning)
                return;
            rect.anchoredPosition = SwapComponents(rect.anchoredPosition);
            rect.anchorMin = SwapComponents(rect.anchorMin);
            rect.anchorMax = SwapComponents(rect.anchorMax);
        }

        static Vector2 SwapComponents(Vector2 v) { return new Vector2(v.y, v.x); }

        // The live rectangle-transform children, by index.
        static System.Collections.Generic.IEnumerable<RectTransform> RectChildren(RectTransform rect)
        {
            for (int i = 0; i < rect.childCount; i++)
            {
                RectTransform child = rect.GetChild(i) as RectTransform;
                if (child != null)
                    yield return child;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform rect, ref Vector2 screenPoint, Camera cam);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_PixelAdjustPoint(ref Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 value);
    }
}
