// Hits the graphics of the canvas on its object under a pointer, front-most
// first; physics colliders in front of a camera-space or world-space canvas
// may block them, and graphics facing away may be skipped.
using System;
using System.Collections.Generic;
using QortaEngine.UI;

namespace QortaEngine.EventSystems
{
    [RequiresComponents(typeof(Canvas))]
    public class CanvasGraphicRaycaster : RaycasterBase
    {
        public enum BlockerKind
        {
            NoBlockers = 0,
            Blockers2D = 1,
            Blockers3D = 2,
            AllBlockers = 3
        }

        Canvas m_CanvasCache;
        readonly List<Graphic> m_HitGraphics = new List<Graphic>();
        [SerializeField] bool m_SkipBackFacing = true;
        [SerializeField] BlockerKind m_Blockers = BlockerKind.NoBlockers;
        [SerializeField] int m_BlockerMask = -1;

        // Shared by every query: a graphic's hit test must not start another.
        static readonly List<Graphic> s_SortScratch = new List<Graphic>();
        static Comparison<Graphic> s_DepthComparison;

        protected CanvasGraphicRaycaster() {}

        public bool skipBackFacing { get { return m_SkipBackFacing; } set { m_SkipBackFacing = value; } }
        public BlockerKind blockers { get { return m_Blockers; } set { m_Blockers = value; } }

        public Canvas GetCanvas()
        {
            if (m_CanvasCache == null)
                m_CanvasCache = FindComponentTyped<Canvas>();
            return m_CanvasCache;
        }

        public override int SortPriority
        {
            get
            {
                Canvas canvas = GetCanvas();
                return canvas != null && canvas.renderMode == CanvasRenderMode.ScreenOverlay ? canvas.sortingOrder : int.MinValue;
            }
        }

        public override int RenderPriority
        {
            get
            {
                Canvas canvas = GetCanvas();
                return canvas != null && canvas.renderMode == CanvasRenderMode.ScreenOverlay ? canvas.renderOrder : int.MinValue;
            }
        }

        public override Camera viewCamera
        {
            get
            {
                Canvas canvas = GetCanvas();
                if (canvas == null)
                    return null;
                CanvasRenderMode mode = canvas.renderMode;
                if (mode == CanvasRenderMode.ScreenOverlay)
                    return null;
                Camera world = canvas.worldCamera;
                if (mode == CanvasRenderMode.CameraPlane && world == null)
                    return null;
                return world != null ? world : Camera.main;
            }
        }

        public override void CastRay(PointerEventData eventData, List<RaycastResult> results)
        {
            Canvas canvas = GetCanvas();
            if (canvas == null)
                return;
            Camera eventCamera = viewCamera;
            Vector2 point = eventData.screenPoint;
            Vector2 viewport;
            if (eventCamera == null)
                viewport = new Vector2(point.x / Screen.width, point.y / Screen.height);
            else
            {
                Vector3 v = eventCamera.ScreenToViewportPoint(new Vector3(point.x, point.y, 0f));
                viewport = new Vector2(v.x, v.y);
            }
            if (viewport.x < 0f || viewport.x > 1f || viewport.y < 0f || viewport.y > 1f)
                return;

            float hitDistance = float.MaxValue;
            Ray ray = new Ray();
            if (eventCamera != null)
                ray = eventCamera.ScreenPointToRay(new Vector3(point.x, point.y, 0f));
            bool overlay = canvas.renderMode == CanvasRenderMode.ScreenOverlay;
            // Blocking needs a camera to cast from; without one the step is
            // skipped as when blocking is off.
            if (!overlay && m_Blockers != BlockerKind.NoBlockers && eventCamera != null)
            {
                float distance = eventCamera.farClipPlane - eventCamera.nearClipPlane;
                if (m_Blockers == BlockerKind.Blockers3D || m_Blockers == BlockerKind.AllBlockers)
                {
                    RaycastHit hit;
                    if (Physics.RaycastRayWithHit(ray, out hit, distance, m_BlockerMask))
                        hitDistance = hit.distance;
                }
                if (m_Blockers == BlockerKind.Blockers2D || m_Blockers == BlockerKind.AllBlockers)
                {
                    RaycastHit2D hit = Physics2D.Raycast(new Vector2(ray.origin.x, ray.origin.y), new Vector2(ray.direction.x, ray.direction.y),
                                                         distance, m_BlockerMask, float.NegativeInfinity, float.PositiveInfinity);
                    if (hit.collider != null)
                        hitDistance = hit.fraction * distance;
                }
            }

            m_HitGraphics.Clear();
            CollectCanvasHits(canvas, eventCamera, point, m_HitGraphics);
            // A raycast filter may have destroyed the canvas (and this raycaster with it).
            if (canvas == null || this == null)
                return;
            Vector3 viewForward = eventCamera != null ? eventCamera.transform.rotation * Vector3.axisZ : Vector3.axisZ;
            int sortingLayer = canvas.sortingLayerID, sortingOrder = canvas.sortingOrder;
            for (int i = 0; i < m_HitGraphics.Count; ++i)
            {
                Graphic graphic = m_HitGraphics[i];
                GameObject go = graphic.gameObject;
                Transform t = go.transform;
                if (m_SkipBackFacing && Vector3.Dot(viewForward, t.rotation * Vector3.axisZ) <= 0f)
                    continue;
                float distance = 0f;
                if (eventCamera != null && !overlay)
                {
                    Vector3 normal = t.zAxisDirection;
                    distance = Vector3.Dot(normal, t.position - ray.origin) / Vector3.Dot(normal, ray.direction);
                    if (distance < 0f)
                        continue;
                }
                if (distance >= hitDistance)
                    continue;
                RaycastResult result = new RaycastResult();
                result.hitObject = go;
                result.raycaster = this;
                result.hitDistance = distance;
                result.hitIndex = results.Count;
                result.graphicDepth = graphic.GetDepth();
                result.sortLayerId = sortingLayer;
                result.sortOrder = sortingOrder;
                results.Add(result);
            }
        }

        static int CompareDepth(Graphic a, Graphic b) { return b.GetDepth().CompareTo(a.GetDepth()); }
        static readonly Predicate<Graphic> IsGone = graphic => graphic == null;

        // The canvas's drawn graphics under the point that accept the hit,
        // the one drawn last (on top) first.
        public static void CollectCanvasHits(Canvas canvas, Camera eventCamera, Vector2 pointerPosition, List<Graphic> hitList)
        {
            IList<Graphic> graphics = GraphicCanvasRegistry.GetGraphicsForCanvas(canvas);
            s_SortScratch.Clear();
            for (int i = 0; i < graphics.Count; ++i)
            {
                Graphic graphic = graphics[i];
                if (graphic == null)
                    continue;
                // Both tests only read; the rectangle goes first, since it
                // turns most graphics away without asking for their depth.
                if (!RectTransformUtility.RectangleContainsScreenPoint(graphic.GetRectTransform(), pointerPosition, eventCamera))
                    continue;
                if (graphic.GetDepth() == -1)
                    continue;
                if (!graphic.HitTest(pointerPosition, eventCamera))
                    continue;
                s_SortScratch.Add(graphic);
            }
            // A raycast filter may have destroyed graphics accepted before it.
            s_SortScratch.RemoveAll(IsGone);
            if (s_DepthComparison == null)
                s_DepthComparison = CompareDepth;
            s_SortScratch.Sort(s_DepthComparison);
            for (int i = 0; i < s_SortScratch.Count; ++i)
                hitList.Add(s_SortScratch[i]);
        }
    }
}
