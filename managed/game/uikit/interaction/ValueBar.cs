// The kit's bar control: a value in 0..1, optionally snapped to steps, shown
// by a foreground that covers that fraction of the background track and by an
// optional thumb at the value's place along the track. It owns the value, the
// change callbacks and the drawing; the slider and the scroll bar add input.
// Whoever changes the value through the setter runs the change callbacks,
// with `current` naming the bar while they run.
using System.Collections.Generic;
using QortaEngine;

public enum BarFillDirection
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
}

public class ValueBar : InteractiveControlBase
{
    public HandlerCallback dragEndedCallback;
    public Transform thumb;
    [SerializeField] protected UIWidget background;
    [SerializeField] protected UIWidget foreground;
    protected Transform cachedTransform;
    protected Camera eventCamera;
    public List<EventHandlerRef> onChange = new List<EventHandlerRef>();
    [SerializeField] protected float rawValue = 1f;
    [SerializeField] protected BarFillDirection fillDirection = BarFillDirection.LeftToRight;
    protected bool dirty;
    [System.NonSerialized] public float thumbGrabOffset;
    [SerializeField] protected int stepCount;

    public static ValueBar current;

    public const int MaxSteps = 20;
    const float ThumbLocalTolerance = 0.001f;
    const float ThumbWorldTolerance = 0.00001f;
    const float ColliderAlpha = 0.001f;

    public Transform GetCachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public Camera GetEventCamera()
    {
        if (eventCamera == null)
            eventCamera = UiTools.CameraForLayerLookup(gameObject.layer);
        return eventCamera;
    }

    public UIWidget GetForeground() { return foreground; }

    public void SetForeground(UIWidget widget)
    {
        if (foreground == widget)
            return;
        foreground = widget;
        dirty = true;
    }

    public UIWidget GetBackground() { return background; }

    public void SetBackground(UIWidget widget)
    {
        if (background == widget)
            return;
        background = widget;
        dirty = true;
    }

    public BarFillDirection GetFillDirection() { return fillDirection; }

    public void SetFillDirection(BarFillDirection direction)
    {
        if (fillDirection == direction)
            return;
        fillDirection = direction;
        RefreshVisuals();
    }

    public int steps
    {
        get { return stepCount; }
        set { stepCount = value; }
    }

    public float SteppedValueGetter()
    {
        if (stepCount < 2)
            return rawValue;
        float last = stepCount - 1;
        return Mathf.Round(rawValue * last) / last;
    }

    public float value
    {
        get { return SteppedValueGetter(); }
        set { ValueSetter(value); }
    }

    public void ValueSetter(float x)
    {
        float v = Mathf.ClampZeroOne(x);
        if (rawValue == v)
            return;
        float before = SteppedValueGetter();
        rawValue = v;
        float after = SteppedValueGetter();
        if (before == after)
            return;
        RefreshVisuals();
        if (current == null && UiTools.BehaviourIsActive(this) && EventHandlerRef.AnyValid(onChange))
            RunChange();
    }

    // The callbacks with this bar as the current one; a callback that throws
    // leaves no bar current behind it.
    protected void RunChange()
    {
        current = this;
        try
        {
            EventHandlerRef.RunAll(onChange);
        }
        finally
        {
            current = null;
        }
    }

    public float GetAlpha()
    {
        if (foreground)
            return foreground.alpha;
        if (background)
            return background.alpha;
        return 1f;
    }

    public void SetAlpha(float a)
    {
        FadeWidget(foreground, a);
        FadeWidget(background, a);
        if (thumb)
        {
            UIWidget w = thumb.FindComponentTyped<UIWidget>();
            if (w)
                FadeWidget(w, a);
        }
    }

    // A faded-out part takes no touches. The 3D collider has no switch on
    // this host: it keeps taking them.
    static void FadeWidget(UIWidget w, float a)
    {
        if (!w)
            return;
        w.alpha = a;
        if (w.FindComponentTyped<Collider>())
            return;
        Collider2D c2 = w.FindComponentTyped<Collider2D>();
        bool touchable = w.alpha > ColliderAlpha;
        if (c2 && c2.enabled != touchable)
            c2.enabled = touchable;
    }

    public bool IsHorizontal() { return fillDirection == BarFillDirection.LeftToRight || fillDirection == BarFillDirection.RightToLeft; }
    public bool IsInverted() { return fillDirection == BarFillDirection.RightToLeft || fillDirection == BarFillDirection.TopToBottom; }

    public float ScreenToValue(Vector2 s)
    {
        Transform t = GetCachedTransform();
        var plane = new Plane(t.rotation * Vector3.negAxisZ, t.position);
        Camera cam = GetEventCamera();
        if (cam == null)
            return SteppedValueGetter();
        Ray ray = cam.ScreenPointToRay(new Vector3(s.x, s.y, 0f));
        float distance;
        if (!plane.Raycast(ray, out distance))
            return SteppedValueGetter();
        Vector3 local = t.WorldPointToLocal(ray.PointAtDistance(distance));
        return LocalPointToValue(new Vector2(local.x, local.y));
    }

    public virtual float LocalPointToValue(Vector2 p)
    {
        if (!foreground)
            return SteppedValueGetter();
        Vector3[] c = foreground.LocalCornerPoints();
        Vector3 c0 = c[0], size = c[2] - c[0];
        float f = IsHorizontal() ? (p.x - c0.x) / size.x : (p.y - c0.y) / size.y;
        return IsInverted() ? 1f - f : f;
    }

    public virtual void RefreshVisuals()
    {
        dirty = false;
        float v = SteppedValueGetter();
        if (foreground)
        {
            TexturedWidget textured = foreground as TexturedWidget;
            if (textured != null && textured.layout == ImageLayout.Reveal)
            {
                if (textured.revealMode == RevealMode.AlongX || textured.revealMode == RevealMode.AlongY)
                {
                    textured.revealMode = IsHorizontal() ? RevealMode.AlongX : RevealMode.AlongY;
                    textured.revealReversed = IsInverted();
                }
                textured.revealAmount = v;
            }
            else
            {
                foreground.drawnPart = FillRegion(v);
            }
        }
        UIWidget w = foreground ? foreground : background;
        if (thumb && w)
        {
            Vector3[] shared = w.LocalCornerPoints();
            Vector3 c0 = shared[0], c1 = shared[1], c2 = shared[2], c3 = shared[3];
            Vector4 b = w.borderInsets;
            c0.x += b.x; c1.x += b.x; c2.x -= b.z; c3.x -= b.z;
            c0.y += b.y; c1.y -= b.w; c2.y -= b.w; c3.y += b.y;
            Transform wt = w.UiRectCachedTransform();
            c0 = wt.LocalPointToWorld(c0); c1 = wt.LocalPointToWorld(c1);
            c2 = wt.LocalPointToWorld(c2); c3 = wt.LocalPointToWorld(c3);
            Vector3 a, e;
            if (IsHorizontal())
            {
                a = Vector3.Lerp(c0, c1, 0.5f);
                e = Vector3.Lerp(c2, c3, 0.5f);
            }
            else
            {
                a = Vector3.Lerp(c0, c3, 0.5f);
                e = Vector3.Lerp(c1, c2, 0.5f);
            }
            float t = IsInverted() ? 1f - v : v;
            SetThumbPosition(a + (e - a) * t);
        }
    }

    Vector4 FillRegion(float v)
    {
        switch (fillDirection)
        {
        case BarFillDirection.RightToLeft: return new Vector4(1f - v, 0f, 1f, 1f);
        case BarFillDirection.BottomToTop: return new Vector4(0f, 0f, 1f, v);
        case BarFillDirection.TopToBottom: return new Vector4(0f, 1f - v, 1f, 1f);
        default: return new Vector4(0f, 0f, v, 1f);
        }
    }

    public void SetThumbPosition(Vector3 p)
    {
        Transform parent = thumb.parent;
        if (parent != null)
        {
            Vector3 q = parent.WorldPointToLocal(p);
            q.x = Mathf.Round(q.x);
            q.y = Mathf.Round(q.y);
            q.z = 0f;
            if (Vector3.Distance(thumb.localPosition, q) > ThumbLocalTolerance)
                thumb.localPosition = q;
        }
        else if (Vector3.Distance(thumb.position, p) > ThumbWorldTolerance)
        {
            thumb.position = p;
        }
    }

    public virtual void HookInput() { }
    public virtual void UpgradeLegacyData() { }

    protected virtual void Start()
    {
        UpgradeLegacyData();
        if (Application.isPlaying)
        {
            if (background)
                background.colliderFollowsSize = true;
            HookInput();
            if (current == null && onChange != null)
                RunChange();
        }
        RefreshVisuals();
    }

    protected virtual void Update()
    {
        if (dirty)
            RefreshVisuals();
    }

    protected virtual void OnValidate()
    {
        if (UiTools.BehaviourIsActive(this))
        {
            UpgradeLegacyData();
            dirty = true;
            ClampSettings();
            RefreshVisuals();
        }
        else
        {
            ClampSettings();
        }
    }

    public void ValidateBar() { OnValidate(); }

    void ClampSettings()
    {
        rawValue = Mathf.ClampZeroOne(rawValue);
        stepCount = Mathf.ClampInt(stepCount, 0, MaxSteps);
    }
}
