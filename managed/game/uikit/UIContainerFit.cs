// Sizes what is on its own object (a sprite, another widget, a clipping panel,
// or else the transform's scale) to a container: another UI object's bounds, a
// clipping panel's view, the screen, or a camera's pixel rectangle. By default
// it fits once while the game runs and switches itself off; a new screen size
// fits such a one-shot fit again.
using QortaEngine;

public enum FitStyle
{
    Off = 0,
    Width = 1,
    Height = 2,
    WidthAndHeight = 3,
    ScaleByHeight = 4,
    Cover = 5,
    Contain = 6,
}

public class UIContainerFit : MonoBehaviour
{
    public Camera fitCamera;
    public GameObject boundsSource;
    public UIWidget legacyBoundsWidget;
    [System.NonSerialized] public Transform ownTransform;
    [System.NonSerialized] public UIWidget ownWidget;
    [System.NonSerialized] public UISpriteWidget ownSprite;
    [System.NonSerialized] public UIPanel ownPanel;
    [System.NonSerialized] public UIScreenRoot screenRoot;
    [System.NonSerialized] public Animation ownAnimation;
    public FitStyle fitStyle = FitStyle.Off;
    public bool fitOnce = true;
    public Vector2 sizeFraction = Vector2.one;
    public Vector2 referenceSize = Vector2.one;
    public Vector2 edgePadding = Vector2.zero;
    [System.NonSerialized] public Rect containerRect;
    [System.NonSerialized] public bool startDone;

    void Awake()
    {
        ownAnimation = FindComponentTyped<Animation>();
        containerRect = new Rect(0f, 0f, 0f, 0f);
        ownTransform = transform;
        ownWidget = FindComponentTyped<UIWidget>();
        ownSprite = FindComponentTyped<UISpriteWidget>();
        ownPanel = FindComponentTyped<UIPanel>();
        UICamera.screenResized += ScreenResizedHandler;
    }

    void OnDestroy() { UICamera.screenResized -= ScreenResizedHandler; }

    void Start()
    {
        if (boundsSource == null && legacyBoundsWidget != null)
        {
            boundsSource = legacyBoundsWidget.gameObject;
            legacyBoundsWidget = null;
        }
        if (fitCamera == null)
            fitCamera = UiTools.CameraForLayerLookup(gameObject.layer);
        screenRoot = UiTools.ComponentUpward<UIScreenRoot>(gameObject);
        Fit();
        startDone = true;
    }

    void Update() { Fit(); }

    public void ScreenResizedHandler()
    {
        if (startDone && fitOnce)
            Fit();
    }

    public void Fit()
    {
        if ((ownAnimation && ownAnimation.isPlaying) || fitStyle == FitStyle.Off)
            return;
        UIWidget cw = boundsSource ? boundsSource.GetComponent<UIWidget>() : null;
        UIPanel pn = boundsSource ? boundsSource.GetComponent<UIPanel>() : null;
        Transform parent = ownTransform.parent;
        Rect r;
        bool cameraRect = false;
        if (cw)
        {
            Bounds b = cw.Bounds(parent);
            r = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (pn)
        {
            r = UIRegionAnchor.PanelRegion(pn, screenRoot);
        }
        else if (boundsSource)
        {
            Bounds b = parent ? UiMath.LocalWidgetBounds(parent, boundsSource.transform)
                              : UiMath.WorldWidgetBounds(boundsSource.transform);
            r = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (fitCamera)
        {
            r = fitCamera.pixelRect;
            cameraRect = screenRoot && screenRoot.ScreenToVirtualFactor() != 1f;
        }
        else
        {
            return;
        }
        containerRect = r;
        float w = r.width, h = r.height;
        if (cameraRect && h > 1f)
        {
            float k = screenRoot.VirtualHeight() / h;
            w *= k;
            h *= k;
        }
        Vector3 size = ownWidget ? new Vector3(ownWidget.width, ownWidget.height, 0f) : ownTransform.localScale;
        float screenRatio = w / h, referenceRatio = referenceSize.x / referenceSize.y;
        switch (fitStyle)
        {
            case FitStyle.ScaleByHeight:
                size.x = sizeFraction.x * h;
                size.y = sizeFraction.y * h;
                break;
            case FitStyle.Cover:
                if (screenRatio <= referenceRatio)
                    size = new Vector3(referenceSize.x * h / referenceSize.y, h, size.z);
                else
                    size = new Vector3(w, referenceSize.y * w / referenceSize.x, size.z);
                break;
            case FitStyle.Contain:
                if (screenRatio >= referenceRatio)
                    size = new Vector3(referenceSize.x * h / referenceSize.y, h, size.z);
                else
                    size = new Vector3(w, referenceSize.y * w / referenceSize.x, size.z);
                break;
            default:
                if (fitStyle != FitStyle.Height)
                    size.x = sizeFraction.x * w;
                if (fitStyle != FitStyle.Width)
                    size.y = sizeFraction.y * h;
                break;
        }
        bool fitsWidth = fitStyle != FitStyle.Height, fitsHeight = fitStyle != FitStyle.Width;
        if (ownSprite)
        {
            UISpriteAtlas atlas = ownSprite.atlas;
            float m = atlas ? atlas.chainPixelSize : 1f;
            size.x -= edgePadding.x * m;
            size.y -= edgePadding.y * m;
            if (fitsWidth)
                ownSprite.width = Mathf.RoundToInt(size.x);
            if (fitsHeight)
                ownSprite.height = Mathf.RoundToInt(size.y);
            size = Vector3.one;
        }
        else if (ownWidget)
        {
            if (fitsWidth)
                ownWidget.width = Mathf.RoundToInt(size.x - edgePadding.x);
            if (fitsHeight)
                ownWidget.height = Mathf.RoundToInt(size.y - edgePadding.y);
            size = Vector3.one;
        }
        else if (ownPanel)
        {
            Vector4 c = ownPanel.clipRect;
            if (fitsWidth)
                c.z = size.x - edgePadding.x;
            if (fitsHeight)
                c.w = size.y - edgePadding.y;
            ownPanel.SetClipRect(c.x, c.y, c.z, c.w);
            size = Vector3.one;
        }
        else
        {
            if (fitsWidth)
                size.x -= edgePadding.x;
            if (fitsHeight)
                size.y -= edgePadding.y;
        }
        if (ownTransform.localScale != size)
            ownTransform.localScale = size;
        if (fitOnce && Application.isPlaying)
            enabled = false;
    }
}
