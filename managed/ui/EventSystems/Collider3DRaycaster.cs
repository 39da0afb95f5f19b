// Hits 3D physics colliders under a pointer through the camera on the same
// object (or the main camera), nearest first.
using System;
using System.Collections.Generic;

namespace QortaEngine.EventSystems
{
    public class Collider3DRaycaster : RaycasterBase
    {
        public const int kNoCameraDepth = 16777215;

        protected Camera m_CachedCamera;
        [SerializeField] protected int m_LayerFilter = -1;

        static Comparison<RaycastHit> s_DistanceOrder;

        protected Collider3DRaycaster() {}

        public override Camera viewCamera
        {
            get
            {
                if (m_CachedCamera == null)
                    m_CachedCamera = FindComponentTyped<Camera>();
                return (object)m_CachedCamera != null ? m_CachedCamera : Camera.main;
            }
        }

        public virtual int cameraDepth
        {
            get
            {
                Camera camera = viewCamera;
                return camera != null ? (int)camera.depth : kNoCameraDepth;
            }
        }

        public int effectiveMask
        {
            get
            {
                Camera camera = viewCamera;
                return camera != null ? camera.cullingMask & m_LayerFilter : -1;
            }
        }

        public int layerFilter { get { return m_LayerFilter; } set { m_LayerFilter = value; } }

        static int CompareDistance(RaycastHit a, RaycastHit b) { return a.distance.CompareTo(b.distance); }

        public override void CastRay(PointerEventData eventData, List<RaycastResult> results)
        {
            Camera camera = viewCamera;
            if (camera == null)
                return;
            Ray ray = camera.ScreenPointToRay(new Vector3(eventData.screenPoint.x, eventData.screenPoint.y, 0f));
            float length = camera.farClipPlane - camera.nearClipPlane;
            RaycastHit[] hits = Physics.RaycastAllAlongRay(ray, length, effectiveMask);
            if (hits.Length > 1)
            {
                if (s_DistanceOrder == null)
                    s_DistanceOrder = CompareDistance;
                Array.Sort(hits, s_DistanceOrder);
            }
            if (hits.Length > 0)
            {
                eventData.hitWorldPoint = hits[0].point;
                eventData.hitWorldNormal = hits[0].normal;
            }
            for (int i = 0; i < hits.Length; ++i)
            {
                // A collider destroyed during the frame is still reported; the
                // event system passes over its missing object.
                Collider collider = hits[i].collider;
                RaycastResult result = new RaycastResult();
                result.hitObject = collider != null ? collider.gameObject : null;
                result.raycaster = this;
                result.hitDistance = hits[i].distance;
                result.hitIndex = results.Count;
                results.Add(result);
            }
        }
    }
}
