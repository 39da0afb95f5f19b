// One hit under a pointer as a raycaster reports it; the event system sorts
// these with UIEventSystem.CompareResults.
namespace QortaEngine.EventSystems
{
    public struct RaycastResult
    {
        GameObject m_HitObject;
        public RaycasterBase raycaster;
        public float hitDistance;
        // How many results the list held before this one: the last tie-break.
        public float hitIndex;
        public int graphicDepth;
        public int sortLayerId;
        public int sortOrder;

        public GameObject hitObject { get { return m_HitObject; } set { m_HitObject = value; } }

        public bool IsLive() { return raycaster != null && m_HitObject != null; }

        // The sorting keys stay: they describe the renderer, not the hit.
        public void ResetFields()
        {
            m_HitObject = null;
            raycaster = null;
            hitDistance = 0f;
            hitIndex = 0f;
            graphicDepth = 0;
        }

        public override string ToString()
        {
            bool live = raycaster != null;
            return "hit object: " + (m_HitObject != null ? m_HitObject.name : "") + "\n" +
                   "camera: " + (live ? raycaster.FindComponentTyped<Camera>() : null) + "\n" +
                   "hit distance: " + hitDistance + "\n" +
                   "hit index: " + hitIndex + "\n" +
                   "graphic depth: " + graphicDepth + "\n" +
                   "sort priority: " + (live ? raycaster.SortPriority : 0) + "\n" +
                   "render priority: " + (live ? raycaster.RenderPriority : 0) + "\n" +
                   "sorting layer: " + sortLayerId + "\n" +
                   "sorting order: " + sortOrder;
        }
    }
}
