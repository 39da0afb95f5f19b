// Turns about its vertical axis by where it sits across the view: the left
// edge one way, the right edge the other, the centre not at all.
using QortaEngine;

public class UiScreenYaw : MonoBehaviour
{
    public Camera viewCamera;
    public float yawDegrees = 20f;
    Transform own;

    void OnEnable()
    {
        own = transform;
        if (viewCamera == null)
            viewCamera = UiTools.CameraForLayerLookup(gameObject.layer);
    }

    void OnDisable()
    {
        if (own != null)
            own.localRotation = Quaternion.identity;
    }

    void Update()
    {
        if (viewCamera == null)
            return;
        Vector3 v = viewCamera.WorldToViewportPoint(own.position);
        own.localRotation = Quaternion.FromEulerDegrees(0f, (v.x * 2f - 1f) * yawDegrees, 0f);
    }
}
