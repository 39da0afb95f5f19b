// The one tooltip of the UI: a text with an optional background, shown at the
// pointer when asked, fading and growing in and out on real time. The tip
// awakened last is the one the static calls reach.
using System;
using QortaEngine;

public class UIHoverTip : MonoBehaviour
{
    public Camera tipCamera;
    public UITextWidget tipText;
    public UIWidget tipBackground;
    [NonSerialized] public Transform ownTransform;
    [NonSerialized] public UIWidget[] tipWidgets;
    public float fadeSpeed = 10f;
    public bool growEffect = true;
    [NonSerialized] public float targetOpacity;
    [NonSerialized] public float currentOpacity;
    [NonSerialized] public Vector3 restPosition;
    [NonSerialized] public Vector3 tipSize;

    public static UIHoverTip activeTip;

    public static bool IsShowing() { return activeTip != null && activeTip.targetOpacity == 1f; }

    public static void ShowTip(string text)
    {
        if (activeTip != null)
            activeTip.SetTipText(text);
    }

    void Awake() { activeTip = this; }
    // Destroying an older tip leaves the one in use reachable.
    void OnDestroy()
    {
        if (activeTip == this)
            activeTip = null;
    }

    protected virtual void Start()
    {
        ownTransform = transform;
        tipWidgets = CollectComponentsBelowTyped<UIWidget>();
        restPosition = ownTransform.localPosition;
        if (tipCamera == null)
            tipCamera = UiTools.CameraForLayerLookup(gameObject.layer);
        SetOpacity(0f);
    }

    public virtual void SetTipText(string text)
    {
        if (!tipText || string.IsNullOrEmpty(text))
        {
            targetOpacity = 0f;
            return;
        }
        if (ownTransform == null)
            Start();
        targetOpacity = 1f;
        tipText.sourceText = text;
        Vector3 p = Input.mousePosition;
        Transform t = tipText.transform;
        Vector3 o = t.localPosition;
        Vector3 s = t.localScale;
        Vector2 measured = tipText.measuredSize;
        tipSize = new Vector3(measured.x * s.x, measured.y * s.y, 0f);
        if (tipBackground)
        {
            Vector4 b = tipBackground.borderInsets;
            tipSize.x += b.x + b.z + (o.x - b.x) * 2f;
            tipSize.y += b.y + b.w + (-o.y - b.y) * 2f;
            tipBackground.width = Mathf.RoundToInt(tipSize.x);
            tipBackground.height = Mathf.RoundToInt(tipSize.y);
        }
        float sw = Screen.width, sh = Screen.height;
        // A screen of no pixels has nowhere to place the tip.
        if (!(sw > 0f) || !(sh > 0f))
            return;
        if (tipCamera)
        {
            p.x = Mathf.ClampZeroOne(p.x / sw);
            p.y = Mathf.ClampZeroOne(p.y / sh);
            Transform parent = ownTransform.parent;
            float size = tipCamera.orthographicSize / (parent ? parent.lossyScale.y : 1f);
            float ratio = sh * 0.5f / size;
            float mx = ratio * tipSize.x / sw;
            float my = ratio * tipSize.y / sh;
            p.x = Mathf.MinFloat(p.x, 1f - mx);
            p.y = Mathf.MaxFloat(p.y, my);
            ownTransform.position = tipCamera.ViewportToWorldPoint(p);
            Vector3 lp = ownTransform.localPosition;
            restPosition = new Vector3(Mathf.RoundToInt(lp.x), Mathf.RoundToInt(lp.y), lp.z);
            ownTransform.localPosition = restPosition;
            return;
        }
        if (p.x + tipSize.x > sw)
            p.x = sw - tipSize.x;
        if (p.y - tipSize.y < 0f)
            p.y = tipSize.y;
        p.x -= sw * 0.5f;
        p.y -= sh * 0.5f;
        restPosition = p;
    }

    public virtual void SetOpacity(float value)
    {
        if (tipWidgets == null)
            return;
        foreach (UIWidget w in tipWidgets)
        {
            if (!w)
                continue;
            Color c = w.color;
            c.a = value;
            w.color = c;
        }
    }

    protected virtual void Update()
    {
        if (currentOpacity == targetOpacity)
            return;
        currentOpacity = Mathf.Lerp(currentOpacity, targetOpacity, Mathf.ClampZeroOne(UiRealTime.Delta() * fadeSpeed));
        // A fade speed that is no number snaps, rather than leaving NaN alphas.
        if (Mathf.Abs(currentOpacity - targetOpacity) < 0.001f || float.IsNaN(currentOpacity))
            currentOpacity = targetOpacity;
        SetOpacity(currentOpacity * currentOpacity);
        if (growEffect)
        {
            Vector3 d = tipSize * 0.25f;
            d.y = -d.y;
            ownTransform.localPosition = Vector3.Lerp(restPosition - d, restPosition, currentOpacity);
            float k = 1.5f - currentOpacity * 0.5f;
            ownTransform.localScale = new Vector3(k, k, k);
        }
    }
}
