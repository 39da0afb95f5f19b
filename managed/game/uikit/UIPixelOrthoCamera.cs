// Keeps an orthographic camera drawing one unit of its own space per screen
// pixel, also when the camera covers only part of the screen.
using QortaEngine;

public class UIPixelOrthoCamera : MonoBehaviour
{
    protected Camera orthoCamera;
    protected Transform cameraTransform;

    protected void Start()
    {
        orthoCamera = FindComponentTyped<Camera>();
        cameraTransform = transform;
        if (orthoCamera)
            orthoCamera.orthographic = true;
    }

    protected void Update() { ApplySize(); }

    public void ApplySize()
    {
        if (!orthoCamera || !cameraTransform)
            return;
        Rect viewport = orthoCamera.rect;
        float screenHeight = Screen.height;
        float pixels = (viewport.y + viewport.height) * screenHeight - viewport.y * screenHeight;
        float size = pixels * 0.5f * cameraTransform.lossyScale.y;
        if (!Mathf.NearlyEqual(size, orthoCamera.orthographicSize))
            orthoCamera.orthographicSize = size;
    }
}
