// The top of a UI hierarchy: decides how many virtual pixels the screen is
// high and scales its object so that this height spans 2 world units, which an
// orthographic camera of size 1 shows exactly. Enabled roots are kept in one
// registry. The broadcasts to the whole UI come with the UI camera's events.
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
    public bool portraitCompensation;

    public static BetterList<UIScreenRoot> allRoots = new BetterList<UIScreenRoot>();

    public int VirtualHeight()
    {
        if (scaleMode == 1 || scaleMode == 2)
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
        return Mathf.RoundToInt(h);
    }

    public float ScreenToVirtualFactor()
    {
        return ScreenToVirtualFactorFor(Mathf.RoundToInt(Screen.height));
    }

    public float ScreenToVirtualFactorFor(int height)
    {
        float h = Mathf.MaxInt(2, height);
        if (scaleMode == 1 || scaleMode == 2)
            return fixedHeight / h;
        if (h < heightFloor)
            return heightFloor / h;
        if (h > heightCeiling)
            return heightCeiling / h;
        return 1f;
    }

    protected void Awake() { rootTransform = transform; }
    protected void OnEnable() { allRoots.Add(this); }
    protected void OnDisable() { allRoots.Remove(this); }
    protected void Start() { ApplyScale(); }
    protected void Update() { ApplyScale(); }

    void ApplyScale()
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
