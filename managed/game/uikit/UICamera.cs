// The component beside an engine camera that turns touches, mouse, keys and
// game pads into UI events. This file holds the registry of enabled UI
// cameras (highest camera depth first), the hit mode and the cached camera;
// probing and event delivery come with the input dispatch.
using QortaEngine;

public enum UIHitMode
{
    Scene3D = 0,
    Widgets3D = 1,
    Scene2D = 2,
    Widgets2D = 3,
}

public partial class UICamera : MonoBehaviour
{
    public UIHitMode hitMode = UIHitMode.Widgets3D;
    public int layerFilter = -1;
    protected Camera engineCamera;

    public static BetterList<UICamera> activeCameras = new BetterList<UICamera>();

    public Camera UICameraCachedCamera()
    {
        if (!engineCamera)
            engineCamera = GetComponent<Camera>();
        return engineCamera;
    }

    // Enabled state is not asked.
    public static UICamera UICameraForLayer(int layer)
    {
        int mask = 1 << layer;
        for (int i = 0; i < activeCameras.count; ++i)
        {
            UICamera ui = activeCameras.items[i];
            Camera camera = ui ? ui.UICameraCachedCamera() : null;
            if (camera && (camera.cullingMask & mask) != 0)
                return ui;
        }
        return null;
    }

    // Higher depth first; the list's sort is stable, so cameras of equal
    // depth keep their enabling order.
    public static int CompareByCameraDepth(UICamera a, UICamera b)
    {
        float da = a.UICameraCachedCamera() ? a.UICameraCachedCamera().depth : 0f;
        float db = b.UICameraCachedCamera() ? b.UICameraCachedCamera().depth : 0f;
        return da < db ? 1 : da > db ? -1 : 0;
    }

    protected void OnEnable()
    {
        activeCameras.Add(this);
        activeCameras.Sort(CompareByCameraDepth);
    }

    protected void OnDisable() { activeCameras.Remove(this); }
}
