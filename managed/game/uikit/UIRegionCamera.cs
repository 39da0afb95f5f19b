// Makes the camera on its object draw only the screen region between two
// markers as another camera sees them: the viewport follows the markers and
// the orthographic size the region's height.
using QortaEngine;

public class UIRegionCamera : MonoBehaviour
{
    public Camera viewingCamera;
    public Transform upperLeftMark;
    public Transform lowerRightMark;
    public Camera regionCamera;
    public float sizeAtFullHeight = 1f;

    void Start()
    {
        regionCamera = FindComponentTyped<Camera>();
        if (viewingCamera == null)
            viewingCamera = Camera.main;
    }

    void Update()
    {
        if (upperLeftMark == null || lowerRightMark == null || viewingCamera == null || regionCamera == null)
            return;
        float w = Screen.width, h = Screen.height;
        // A screen of no pixels (a minimised window) has no region to fit.
        if (!(w > 0f) || !(h > 0f))
            return;
        Vector3 tl = viewingCamera.WorldToScreenPoint(upperLeftMark.position);
        Vector3 br = viewingCamera.WorldToScreenPoint(lowerRightMark.position);
        Rect r = new Rect(tl.x / w, br.y / h, (br.x - tl.x) / w, (tl.y - br.y) / h);
        float size = sizeAtFullHeight * r.height;
        if (r != regionCamera.rect)
            regionCamera.rect = r;
        if (regionCamera.orthographicSize != size)
            regionCamera.orthographicSize = size;
    }
}
