// Hits 2D physics colliders under a pointer at every depth, in the order the
// physics query gives; each hit carries its renderer's sorting.
using System.Collections.Generic;

namespace QortaEngine.EventSystems
{
    public class Collider2DRaycaster : Collider3DRaycaster
    {
        protected Collider2DRaycaster() {}

        public override void CastRay(PointerEventData eventData, List<RaycastResult> results)
        {
            Camera camera = viewCamera;
            if (camera == null)
                return;
            Ray ray = camera.ScreenPointToRay(new Vector3(eventData.screenPoint.x, eventData.screenPoint.y, 0f));
            float length = camera.farClipPlane - camera.nearClipPlane;
            RaycastHit2D[] hits = Physics2D.RaycastAll(new Vector2(ray.origin.x, ray.origin.y), new Vector2(ray.direction.x, ray.direction.y),
                                                       length, effectiveMask, float.NegativeInfinity, float.PositiveInfinity);
            if (hits.Length > 0)
            {
                eventData.hitWorldPoint = new Vector3(hits[0].point.x, hits[0].point.y, 0f);
                eventData.hitWorldNormal = new Vector3(hits[0].normal.x, hits[0].normal.y, 0f);
            }
            Vector3 eye = camera.transform.position;
            for (int i = 0; i < hits.Length; ++i)
            {
                // A collider destroyed during the frame is still reported; the
                // event system passes over its missing object.
                Collider2D collider = hits[i].collider;
                GameObject hitObject = collider != null ? collider.gameObject : null;
                Renderer renderer = hitObject != null ? hitObject.GetComponent<Renderer>() : null;
                Transform hitTransform = hits[i].transform;
                RaycastResult result = new RaycastResult();
                result.hitObject = hitObject;
                result.raycaster = this;
                result.hitDistance = hitTransform != null ? Vector3.Distance(eye, hitTransform.position) : 0f;
                result.hitIndex = results.Count;
                result.sortLayerId = renderer != null ? renderer.sortingLayerID : 0;
                result.sortOrder = renderer != null ? renderer.sortingOrder : 0;
                results.Add(result);
            }
        }
    }
}
