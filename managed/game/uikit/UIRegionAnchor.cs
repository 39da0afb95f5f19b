// Pins its own transform to a side, a corner or the centre of a region, plus
// offsets: a widget's bounds, a panel's clip area (or the virtual screen for
// a panel that does not clip), the bounds of the widgets under an object, or
// a camera's pixel rectangle. By default it places once and switches itself
// off, placing again whenever the screen size changes.
using QortaEngine;

public enum RegionSide
{
    BottomLeft = 0,
    Left = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    Center = 8,
}

public class UIRegionAnchor : MonoBehaviour
{
    public Camera viewCamera;
    public GameObject regionObject;
    public UIWidget legacyRegionWidget;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public Animation ownAnimation;
    [System.NonSerialized] public UIScreenRoot screenRoot;
    public RegionSide attachSide = RegionSide.Center;
    public bool settleOnce = true;
    public Vector2 offsetFraction = Vector2.zero;
    public Vector2 offsetPixels = Vector2.zero;
    [System.NonSerialized] public Rect region;
    [System.NonSerialized] public bool hasStarted;

    void Awake()
    {
        cachedTransform = transform;
        ownAnimation = FindComponentTyped<Animation>();
        UICamera.screenResized += ScreenResizedHandler;
    }

    void OnDestroy() { UICamera.screenResized -= ScreenResizedHandler; }

    void Start()
    {
        if (regionObject == null && legacyRegionWidget != null)
        {
            regionObject = legacyRegionWidget.gameObject;
            legacyRegionWidget = null;
        }
        screenRoot = UiTools.ComponentUpward<UIScreenRoot>(gameObject);
        if (viewCamera == null)
            viewCamera = UiTools.CameraForLayerLookup(gameObject.layer);
        Place();
        hasStarted = true;
    }

    void Update() { Place(); }

    // A one-shot anchor is off by now and still follows a new screen size.
    public void ScreenResizedHandler()
    {
        if (hasStarted && settleOnce)
            Place();
    }

    public void Place()
    {
        if (ownAnimation && ownAnimation.enabled && ownAnimation.isPlaying)
            return;
        if (cachedTransform == null)
            cachedTransform = transform;
        UIWidget widget = regionObject ? regionObject.GetComponent<UIWidget>() : null;
        UIPanel panel = regionObject ? regionObject.GetComponent<UIPanel>() : null;
        bool useCamera = false;
        if (widget)
        {
            Bounds b = widget.Bounds(regionObject.transform.parent);
            region = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (panel)
        {
            region = PanelRegion(panel, screenRoot);
        }
        else if (regionObject)
        {
            Transform rt = regionObject.transform;
            Bounds b = UiMath.LocalWidgetBounds(rt.parent ? rt.parent : rt, rt);
            region = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (viewCamera)
        {
            useCamera = true;
            region = viewCamera.pixelRect;
        }
        else
        {
            return;
        }
        float cx = (region.x + (region.x + region.width)) / 2f;
        float cy = (region.y + (region.y + region.height)) / 2f;
        Vector3 v = new Vector3(cx, cy, 0f);
        if (attachSide != RegionSide.Center)
        {
            if (attachSide == RegionSide.Right || attachSide == RegionSide.TopRight || attachSide == RegionSide.BottomRight)
                v.x = region.x + region.width;
            else if (attachSide != RegionSide.Top && attachSide != RegionSide.Bottom)
                v.x = region.x;
            if (attachSide == RegionSide.Top || attachSide == RegionSide.TopRight || attachSide == RegionSide.TopLeft)
                v.y = region.y + region.height;
            else if (attachSide != RegionSide.Left && attachSide != RegionSide.Right)
                v.y = region.y;
        }
        v.x += offsetPixels.x + offsetFraction.x * region.width;
        v.y += offsetPixels.y + offsetFraction.y * region.height;
        Vector3 own = cachedTransform.position;
        if (useCamera)
        {
            if (viewCamera.orthographic)
            {
                v.x = Mathf.Round(v.x);
                v.y = Mathf.Round(v.y);
            }
            v.z = viewCamera.WorldToScreenPoint(own).z;
            v = viewCamera.ScreenToWorldPoint(v);
        }
        else
        {
            v.x = Mathf.Round(v.x);
            v.y = Mathf.Round(v.y);
            if (panel)
                v = panel.transform.LocalPointToWorld(v);
            else if (regionObject && regionObject.transform.parent)
                v = regionObject.transform.parent.LocalPointToWorld(v);
            v.z = own.z;
        }
        if (v != own)
            cachedTransform.position = v;
        if (settleOnce && Application.isPlaying)
            enabled = false;
    }

    // The clip area of a clipping panel; otherwise the screen in the root's
    // virtual pixels, centred on the panel's origin.
    public static Rect PanelRegion(UIPanel panel, UIScreenRoot root)
    {
        if (panel.clipMode != PanelClipMode.Off)
        {
            Vector4 c = panel.EffectiveClipRect();
            return new Rect(c.x - c.z / 2f, c.y - c.w / 2f, c.z, c.w);
        }
        float s = root ? 0.5f * ((float)root.VirtualHeight() / Screen.height) : 0.5f;
        return new Rect(-Screen.width * s, -Screen.height * s, 2f * Screen.width * s, 2f * Screen.height * s);
    }
}
