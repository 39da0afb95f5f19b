// The tools that the rect base needs first: a component on an object or its
// nearest ancestor, the camera that draws a layer, and the sides and corners
// of a camera's view plane at a depth.
using QortaEngine;

public static partial class UiTools
{
    // Filled and returned by CameraSides and CameraCorners: a caller that
    // keeps a result across another call copies it.
    static readonly Vector3[] sharedCorners = new Vector3[4];

    public static T ComponentUpward<T>(GameObject go) where T : Component
    {
        if (go == null)
            return null;
        T found = go.GetComponent<T>();
        for (Transform t = go.transform.parent; t != null && found == null; t = t.parent)
            found = t.gameObject.GetComponent<T>();
        return found;
    }

    public static T ComponentUpward<T>(Transform trans) where T : Component
    {
        return trans != null ? ComponentUpward<T>(trans.gameObject) : null;
    }

    // Only the last pass asks whether a camera is enabled: a UI camera or the
    // main camera draws its layer even while switched off.
    public static Camera CameraForLayerLookup(int layer)
    {
        int mask = 1 << layer;
        BetterList<UICamera> cameras = UICamera.activeCameras;
        for (int i = 0; i < cameras.count; ++i)
        {
            UICamera ui = cameras.items[i];
            Camera camera = ui ? ui.UICameraCachedCamera() : null;
            if (camera && (camera.cullingMask & mask) != 0)
                return camera;
        }
        Camera main = Camera.main;
        if (main && (main.cullingMask & mask) != 0)
            return main;
        Camera[] all = new Camera[Camera.allCamerasCount];
        int filled = Camera.GetAllCameras(all);
        for (int i = 0; i < filled && i < all.Length; ++i)
        {
            Camera camera = all[i];
            if (camera && camera.enabled && (camera.cullingMask & mask) != 0)
                return camera;
        }
        return null;
    }

    public static Vector3[] CameraSides(Camera cam) { return CameraSides(cam, DefaultDepth(cam), null); }
    public static Vector3[] CameraSides(Camera cam, float depth) { return CameraSides(cam, depth, null); }
    public static Vector3[] CameraSides(Camera cam, Transform relativeTo) { return CameraSides(cam, DefaultDepth(cam), relativeTo); }

    // Left, top, right, bottom.
    public static Vector3[] CameraSides(Camera cam, float depth, Transform relativeTo)
    {
        float x0, x1, y0, y1;
        ViewExtents(cam, out x0, out x1, out y0, out y1);
        Transform t = cam.transform;
        sharedCorners[0] = t.LocalPointToWorld(new Vector3(x0, 0f, depth));
        sharedCorners[1] = t.LocalPointToWorld(new Vector3(0f, y1, depth));
        sharedCorners[2] = t.LocalPointToWorld(new Vector3(x1, 0f, depth));
        sharedCorners[3] = t.LocalPointToWorld(new Vector3(0f, y0, depth));
        return InSpace(relativeTo);
    }

    public static Vector3[] CameraCorners(Camera cam) { return CameraCorners(cam, DefaultDepth(cam), null); }
    public static Vector3[] CameraCorners(Camera cam, float depth) { return CameraCorners(cam, depth, null); }
    public static Vector3[] CameraCorners(Camera cam, Transform relativeTo) { return CameraCorners(cam, DefaultDepth(cam), relativeTo); }

    // Bottom left, top left, top right, bottom right.
    public static Vector3[] CameraCorners(Camera cam, float depth, Transform relativeTo)
    {
        float x0, x1, y0, y1;
        ViewExtents(cam, out x0, out x1, out y0, out y1);
        Transform t = cam.transform;
        sharedCorners[0] = t.LocalPointToWorld(new Vector3(x0, y0, depth));
        sharedCorners[1] = t.LocalPointToWorld(new Vector3(x0, y1, depth));
        sharedCorners[2] = t.LocalPointToWorld(new Vector3(x1, y1, depth));
        sharedCorners[3] = t.LocalPointToWorld(new Vector3(x1, y0, depth));
        return InSpace(relativeTo);
    }

    public static Vector2 ScreenSize()
    {
        return new Vector2(Screen.width, Screen.height);
    }

    static float DefaultDepth(Camera cam)
    {
        return Mathf.Lerp(cam.nearClipPlane, cam.farClipPlane, 0.5f);
    }

    static void ViewExtents(Camera cam, out float x0, out float x1, out float y0, out float y1)
    {
        Rect r = cam.rect;
        Vector2 size = ScreenSize();
        float aspect = r.width / r.height;
        x0 = -0.5f * aspect * size.x;
        x1 = 0.5f * aspect * size.x;
        y0 = -0.5f * size.y;
        y1 = 0.5f * size.y;
    }

    static Vector3[] InSpace(Transform relativeTo)
    {
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                sharedCorners[i] = relativeTo.WorldPointToLocal(sharedCorners[i]);
        return sharedCorners;
    }
}
