// The top of a UI hierarchy: decides how many virtual pixels the screen is
// high and scales its object so that this height spans 2 world units, which an
// orthographic camera of size 1 shows exactly. Enabled roots are kept in one
// registry, through which messages reach the whole UI.
using QortaEngine;

public partial class UIScreenRoot : MonoBehaviour
{
    protected Transform rootTransform;
    // 0: the virtual height follows the screen within the limits; 1 and 2:
    // the virtual height is fixedHeight.
    public int scaleMode;
    public int fixedHeight = 720;
    public int heightFloor = 320;
    public int heightCeiling = 1536;
    public bool densityCorrection;
    public bool portraitCompensation;

    public static BetterList<UIScreenRoot> allRoots = new BetterList<UIScreenRoot>();

    bool FixedHeight() { return scaleMode == 1 || scaleMode == 2; }

    public int VirtualHeight()
    {
        if (FixedHeight())
            return fixedHeight;
        Vector2 s = UiTools.ScreenSize();
        float aspect = s.x / s.y;
        if (s.y < heightFloor)
        {
            s.y = heightFloor;
            s.x = heightFloor * aspect;
        }
        else if (s.y > heightCeiling)
        {
            s.y = heightCeiling;
            s.x = heightCeiling * aspect;
        }
        float h = portraitCompensation && s.x < s.y ? s.y / aspect : s.y;
        int n = Mathf.RoundToInt(h);
        return densityCorrection ? UiMath.DpiScaledHeight(n) : n;
    }

    public float ScreenToVirtualFactor()
    {
        return ScreenToVirtualFactorFor(Mathf.RoundToInt(Screen.height));
    }

    public float ScreenToVirtualFactorFor(int height)
    {
        float h = Mathf.MaxInt(2, height);
        if (FixedHeight())
            return fixedHeight / h;
        if (h < heightFloor)
            return heightFloor / h;
        if (h > heightCeiling)
            return heightCeiling / h;
        return 1f;
    }

    public static float ScreenToVirtualFactorOf(GameObject go)
    {
        UIScreenRoot root = UiTools.ComponentUpward<UIScreenRoot>(go);
        return root ? root.ScreenToVirtualFactor() : 1f;
    }

    public static void BroadcastToUI(string messageName) { Broadcast(messageName, null); }

    public static void BroadcastToUI(string messageName, object argument)
    {
        if (argument == null)
        {
            Debug.LogLevel2(UiLiterals.NullBroadcastArgument + messageName);
            return;
        }
        Broadcast(messageName, argument);
    }

    // A receiver may switch its own root off: that root leaves the registry,
    // and the next one moves into its place, which must still hear.
    static void Broadcast(string messageName, object argument)
    {
        for (int i = 0; i < allRoots.count; ++i)
        {
            UIScreenRoot root = allRoots.items[i];
            if (!root)
                continue;
            root.gameObject.BroadcastMessage(messageName, argument, SendMessageOptions.NoReceiverRequired);
            if (i < allRoots.count && !ReferenceEquals(allRoots.items[i], root))
                --i;
        }
    }

    protected virtual void Awake() { rootTransform = transform; }
    protected virtual void OnEnable() { allRoots.Add(this); }
    protected virtual void OnDisable() { allRoots.Remove(this); }

    // A pixel camera below the root would undo the root's scale: the root
    // switches it off and shows its two units with an orthographic size of 1.
    protected virtual void Start()
    {
        UIPixelOrthoCamera pixelCamera = FindComponentBelowTyped<UIPixelOrthoCamera>();
        if (pixelCamera)
        {
            Debug.LogLevel1WithContext(UiLiterals.PixelCameraBelowRootWarning, pixelCamera);
            pixelCamera.enabled = false;
            Camera camera = pixelCamera.FindComponentTyped<Camera>();
            if (camera)
                camera.orthographicSize = 1f;
            return;
        }
        ApplyScale();
    }

    protected void Update() { ApplyScale(); }

    public void ApplyScale()
    {
        if (!rootTransform)
            return;
        float h = VirtualHeight();
        if (h <= 0f)
            return;
        float s = 2f / h;
        Vector3 ls = rootTransform.localScale;
        if (Mathf.Abs(ls.x - s) > float.Epsilon || Mathf.Abs(ls.y - s) > float.Epsilon || Mathf.Abs(ls.z - s) > float.Epsilon)
            rootTransform.localScale = new Vector3(s, s, s);
    }
}
