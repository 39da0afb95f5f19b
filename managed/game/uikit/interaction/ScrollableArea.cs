// Drag-to-scroll for a clipping panel on the same object. A press fixes a
// drag plane; each drag sample moves the content by the finger's motion in
// that plane along the allowed axes; a release lets the content coast on a
// velocity that decays the same at any frame rate; the wheel adds scrolling;
// content that leaves the clip is clamped back at once or glided back by the
// panel glide. The content moves by the object's local position, and the
// panel's clip shift moves the opposite way, so the window stays put.
//
// Up to two value bars (usually scroll bars) follow the content: their value
// is the scroll fraction, their size the visible fraction, and their alpha
// fades with the visibility rule. Moving a bar moves the content.
using QortaEngine;

public enum ScrollAxes
{
    HorizontalOnly = 0,
    VerticalOnly = 1,
    BothAxes = 2,
    WeightedAxes = 3,
}

public enum ReleaseBehaviour
{
    Halt = 0,
    Coast = 1,
    CoastAndSpring = 2,
}

public enum BarVisibility
{
    AlwaysVisible = 0,
    VisibleWhenScrollable = 1,
    VisibleWhileMoving = 2,
}

public class ScrollableArea : MonoBehaviour
{
    public ValueBar horizontalBar;
    public ValueBar verticalBar;
    public HandlerCallback dragBeganCallback;
    public HandlerCallback dragEndedCallback;
    public HandlerCallback coastingCallback;
    public HandlerCallback restedCallback;
    protected Transform cachedTransform;
    protected UIPanel clipPanel;
    public ScrollAxes axes = ScrollAxes.HorizontalOnly;
    public ReleaseBehaviour releaseBehaviour = ReleaseBehaviour.CoastAndSpring;
    public bool keepContentInside = true;
    public bool dragOnlyWhenOverflowing;
    public bool gradualDragStart = true;
    public bool elasticOverscroll = true;
    public float wheelSensitivity = 0.25f;
    public float flingStrength = 35f;
    public BarVisibility barVisibility = BarVisibility.VisibleWhenScrollable;
    public Vector2 axisWeights = new Vector2(1f, 0f);
    public int contentAnchor;
    [SerializeField] protected Vector3 legacyAxisScale = new Vector3(1f, 0f, 0f);
    [SerializeField] protected Vector2 legacyResetPosition = Vector2.zero;
    protected Plane dragPlane;
    protected Vector3 lastDragPoint;
    protected bool held;
    protected Vector3 velocity = Vector3.zero;
    protected float wheelImpulse;
    protected Bounds cachedContentBounds;
    protected bool contentBoundsValid;
    [System.NonSerialized] public bool scrollable;
    protected bool syncingBars;
    protected int activeTouchId = NoTouch;
    protected Vector2 dragStartDelta = Vector2.zero;
    protected bool dragBegun;

    public static BetterList<ScrollableArea> enabledAreas = new BetterList<ScrollableArea>();

    public const int NoTouch = -10;
    const float GlideStartStiffness = 13f;
    const float GlideStiffness = 8f;
    const float DampStrength = 9f;
    const float WheelSpringStrength = 20f;
    const float WheelPushScale = 0.05f;
    const float RestVelocity = 0.0001f;
    const float MovingVelocity = 0.01f;
    const float FadeInPerSecond = 6f;
    const float FadeOutPerSecond = 3f;

    public UIPanel GetClipPanel() { return clipPanel; }
    public bool IsBeingDragged() { return held && dragBegun; }

    public Vector3 GetVelocity() { return velocity; }
    public float GetWheelImpulse() { return wheelImpulse; }

    public void SetVelocity(Vector3 v)
    {
        velocity = v;
        scrollable = true;
    }

    public bool AllowsHorizontal
    {
        get
        {
            return axes == ScrollAxes.HorizontalOnly || axes == ScrollAxes.BothAxes ||
                   (axes == ScrollAxes.WeightedAxes && axisWeights.x != 0f);
        }
    }

    public bool AllowsVertical
    {
        get
        {
            return axes == ScrollAxes.VerticalOnly || axes == ScrollAxes.BothAxes ||
                   (axes == ScrollAxes.WeightedAxes && axisWeights.y != 0f);
        }
    }

    protected virtual void Awake()
    {
        cachedTransform = transform;
        clipPanel = FindComponentTyped<UIPanel>();
        if (clipPanel && clipPanel.clipMode == PanelClipMode.Off)
            clipPanel.clipMode = PanelClipMode.ConstrainOnly;
        if (axes != ScrollAxes.WeightedAxes && legacyAxisScale.lengthSquared > 0.001f)
        {
            if (legacyAxisScale.x == 1f && legacyAxisScale.y == 0f)
                axes = ScrollAxes.HorizontalOnly;
            else if (legacyAxisScale.x == 0f && legacyAxisScale.y == 1f)
                axes = ScrollAxes.VerticalOnly;
            else if (legacyAxisScale.x == 1f && legacyAxisScale.y == 1f)
                axes = ScrollAxes.BothAxes;
            else
            {
                axes = ScrollAxes.WeightedAxes;
                axisWeights = new Vector2(legacyAxisScale.x, legacyAxisScale.y);
            }
            legacyAxisScale = Vector3.zero;
        }
        if (contentAnchor == 0 && (legacyResetPosition.x != 0f || legacyResetPosition.y != 0f))
        {
            contentAnchor = UiMath.OffsetToPivot(new Vector2(legacyResetPosition.x, 1f - legacyResetPosition.y));
            legacyResetPosition = Vector2.zero;
        }
    }

    protected virtual void OnEnable() { enabledAreas.Add(this); }
    protected virtual void OnDisable() { enabledAreas.Remove(this); }

    protected virtual void Start()
    {
        if (!Application.isPlaying)
            return;
        if (horizontalBar)
        {
            EventHandlerRef.AddCallback(horizontalBar.onChange, OnBarChanged);
            horizontalBar.SetAlpha(barVisibility == BarVisibility.AlwaysVisible || NeedsHorizontalBar() ? 1f : 0f);
        }
        if (verticalBar)
        {
            EventHandlerRef.AddCallback(verticalBar.onChange, OnBarChanged);
            verticalBar.SetAlpha(barVisibility == BarVisibility.AlwaysVisible || NeedsVerticalBar() ? 1f : 0f);
        }
    }

    public virtual Bounds GetContentBounds()
    {
        if (!contentBoundsValid)
        {
            contentBoundsValid = true;
            cachedTransform = transform;
            cachedContentBounds = UiMath.LocalWidgetBounds(cachedTransform, cachedTransform);
        }
        return cachedContentBounds;
    }

    public virtual bool NeedsHorizontalBar()
    {
        if (!clipPanel)
            return false;
        float size = GetContentBounds().size.x;
        if (clipPanel.clipMode == PanelClipMode.Soft)
            size += clipPanel.clipFeather.x * 2f;
        return Mathf.RoundToInt(size - clipPanel.viewWidth) > 0;
    }

    public virtual bool NeedsVerticalBar()
    {
        if (!clipPanel)
            return false;
        float size = GetContentBounds().size.y;
        if (clipPanel.clipMode == PanelClipMode.Soft)
            size += clipPanel.clipFeather.y * 2f;
        return Mathf.RoundToInt(size - clipPanel.viewHeight) > 0;
    }

    public virtual bool ComputeScrollable()
    {
        if (!dragOnlyWhenOverflowing)
            return true;
        if (!clipPanel)
            clipPanel = FindComponentTyped<UIPanel>();
        if (!clipPanel)
            return false;
        Vector4 clip = clipPanel.EffectiveClipRect();
        Bounds b = GetContentBounds();
        Vector2 screen = UiTools.ScreenSize();
        float hx = clip.z == 0f ? screen.x : clip.z * 0.5f;
        float hy = clip.w == 0f ? screen.y : clip.w * 0.5f;
        if (AllowsHorizontal && (b.min.x < clip.x - hx || b.max.x > clip.x + hx))
            return true;
        if (AllowsVertical && (b.min.y < clip.y - hy || b.max.y > clip.y + hy))
            return true;
        return false;
    }

    public bool ClampIntoView(bool instant) { return ClampIntoView(instant, true, true); }

    public bool ClampIntoView(bool instant, bool horizontal, bool vertical)
    {
        if (!clipPanel)
            return false;
        Bounds b = GetContentBounds();
        Vector3 k = clipPanel.ConstrainDelta(new Vector2(b.min.x, b.min.y), new Vector2(b.max.x, b.max.y));
        if (!horizontal)
            k.x = 0f;
        if (!vertical)
            k.y = 0f;
        if (k.lengthSquared <= 0.1f)
            return false;
        if (instant || releaseBehaviour != ReleaseBehaviour.CoastAndSpring)
        {
            MoveBy(k);
            if (Mathf.Abs(k.x) > 0.01f)
                velocity.x = 0f;
            if (Mathf.Abs(k.y) > 0.01f)
                velocity.y = 0f;
            if (Mathf.Abs(k.z) > 0.01f)
                velocity.z = 0f;
            wheelImpulse = 0f;
            return true;
        }
        Vector3 target = cachedTransform.localPosition + k;
        target.x = Mathf.Round(target.x);
        target.y = Mathf.Round(target.y);
        PanelGlide glide = PanelGlide.PanelGlideBegin(clipPanel.gameObject, target, GlideStartStiffness);
        glide.glideStiffness = GlideStiffness;
        return true;
    }

    public void StopSpring()
    {
        PanelGlide glide = FindComponentTyped<PanelGlide>();
        if (glide != null)
            glide.enabled = false;
    }

    public void RefreshBars() { RefreshBars(true); }

    public virtual void RefreshBars(bool recalculateBounds)
    {
        if (!clipPanel)
            return;
        if (!horizontalBar && !verticalBar)
        {
            if (recalculateBounds)
                contentBoundsValid = false;
            return;
        }
        if (recalculateBounds)
        {
            contentBoundsValid = false;
            scrollable = ComputeScrollable();
        }
        Bounds b = GetContentBounds();
        Vector2 min = new Vector2(b.min.x, b.min.y), max = new Vector2(b.max.x, b.max.y);
        Vector4 clip = clipPanel.EffectiveClipRect();
        if (horizontalBar && min.x < max.x)
        {
            float half = HalfView(clip.z, clipPanel.clipFeather.x);
            SyncBar(horizontalBar, clip.x - half - min.x, max.x - (clip.x + half), max.x - min.x, 2f * half, false);
        }
        if (verticalBar && min.y < max.y)
        {
            float half = HalfView(clip.w, clipPanel.clipFeather.y);
            SyncBar(verticalBar, clip.y - half - min.y, max.y - (clip.y + half), max.y - min.y, 2f * half, true);
        }
    }

    // Half the view in whole units, an odd width taken one less, inside a soft edge.
    float HalfView(float extent, float feather)
    {
        int w = Mathf.RoundToInt(extent);
        if ((w & 1) != 0)
            w -= 1;
        float half = Mathf.Round(w * 0.5f);
        if (clipPanel.clipMode == PanelClipMode.Soft)
            half -= feather;
        return half;
    }

    // The fractions are normalised once: the value from a fitting content's
    // empty margins or an overflowing one's hidden parts, over its size.
    public void SyncBar(ValueBar bar, float contentMin, float contentMax, float contentSize, float viewSize, bool inverted)
    {
        if (!bar)
            return;
        syncingBars = true;
        try
        {
            // The handle's share of the track is the share of the content in
            // view, so content that fits gets a full-length handle.
            float hidden = Mathf.ClampZeroOne(contentMin / contentSize) + Mathf.ClampZeroOne(contentMax / contentSize);
            if (viewSize < contentSize)
            {
                contentMin = Mathf.ClampZeroOne(contentMin / contentSize);
                contentMax = Mathf.ClampZeroOne(contentMax / contentSize);
            }
            else
            {
                contentMin = Mathf.ClampZeroOne(-contentMin / contentSize);
                contentMax = Mathf.ClampZeroOne(-contentMax / contentSize);
            }
            float overhang = contentMin + contentMax;
            bar.ValueSetter(inverted ? (overhang > 0.001f ? 1f - contentMin / overhang : 0f)
                                     : (overhang > 0.001f ? contentMin / overhang : 1f));
            ScrollBarControl scrollBar = bar as ScrollBarControl;
            if (scrollBar != null)
                scrollBar.SetBarSize(1f - hidden);
        }
        finally
        {
            syncingBars = false;
        }
    }

    public virtual void SetScrollFraction(float x, float y, bool updateBars)
    {
        if (!clipPanel)
            clipPanel = FindComponentTyped<UIPanel>();
        if (!clipPanel)
            return;
        StopSpring();
        Bounds b = GetContentBounds();
        if (b.min.x == b.max.x || b.min.y == b.max.y)
            return;
        Vector4 clip = clipPanel.EffectiveClipRect();
        float hx = clip.z * 0.5f, hy = clip.w * 0.5f;
        float left = b.min.x + hx, right = b.max.x - hx, bottom = b.min.y + hy, top = b.max.y - hy;
        if (clipPanel.clipMode == PanelClipMode.Soft)
        {
            Vector2 soft = clipPanel.clipFeather;
            left -= soft.x;
            right += soft.x;
            bottom -= soft.y;
            top += soft.y;
        }
        float ox = Mathf.Lerp(left, right, x);
        float oy = Mathf.Lerp(top, bottom, y);
        if (!updateBars)
        {
            Vector3 p = cachedTransform.localPosition;
            if (AllowsHorizontal)
                p.x += clip.x - ox;
            if (AllowsVertical)
                p.y += clip.y - oy;
            cachedTransform.localPosition = p;
        }
        if (AllowsHorizontal)
            clip.x = ox;
        if (AllowsVertical)
            clip.y = oy;
        Vector4 baseClip = clipPanel.clipRect;
        clipPanel.clipShift = new Vector2(clip.x - baseClip.x, clip.y - baseClip.y);
        if (updateBars)
            RefreshBars(activeTouchId == NoTouch);
    }

    public void InvalidateBounds() { contentBoundsValid = false; }

    public void ResetToAnchor()
    {
        if (!UiTools.BehaviourIsActive(this))
            return;
        contentBoundsValid = false;
        Vector2 pv = UiMath.PivotToOffset(contentAnchor);
        SetScrollFraction(pv.x, 1f - pv.y, false);
        SetScrollFraction(pv.x, 1f - pv.y, true);
    }

    // The panel calls this after its clip rectangle was set anew.
    public void ApplyBarValues()
    {
        if (syncingBars || (!horizontalBar && !verticalBar))
            return;
        syncingBars = true;
        try
        {
            contentBoundsValid = false;
            Vector2 pv = UiMath.PivotToOffset(contentAnchor);
            float x = horizontalBar ? horizontalBar.SteppedValueGetter() : pv.x;
            float y = verticalBar ? verticalBar.SteppedValueGetter() : 1f - pv.y;
            SetScrollFraction(x, y, false);
            RefreshBars(true);
        }
        finally
        {
            syncingBars = false;
        }
    }

    public void OnBarChanged()
    {
        if (syncingBars)
            return;
        syncingBars = true;
        try
        {
            SetScrollFraction(horizontalBar ? horizontalBar.SteppedValueGetter() : 0f,
                              verticalBar ? verticalBar.SteppedValueGetter() : 0f, false);
        }
        finally
        {
            syncingBars = false;
        }
    }

    public virtual void MoveBy(Vector3 offset)
    {
        if (!clipPanel)
            return;
        cachedTransform.localPosition += offset;
        Vector2 shift = clipPanel.clipShift;
        clipPanel.clipShift = new Vector2(shift.x - offset.x, shift.y - offset.y);
        RefreshBars(false);
    }

    public void MoveToWorld(Vector3 offset)
    {
        MoveBy(cachedTransform.WorldPointToLocal(offset) - cachedTransform.WorldPointToLocal(Vector3.zero));
    }

    // An area without its panel has nothing to move: its input and frames do nothing.
    bool IsLive() { return clipPanel && enabled && UiTools.GameObjectIsActive(gameObject); }

    // Reached from the drag forwarder of the draggable children.
    public void ApplyPress(bool pressed)
    {
        if (gradualDragStart && pressed)
        {
            dragBegun = false;
            dragStartDelta = Vector2.zero;
        }
        if (!IsLive())
            return;
        if (!pressed && activeTouchId == UICamera.activePointerId)
            activeTouchId = NoTouch;
        contentBoundsValid = false;
        scrollable = ComputeScrollable();
        if (!scrollable)
            return;
        held = pressed;
        if (pressed)
        {
            velocity = Vector3.zero;
            wheelImpulse = 0f;
            StopSpring();
            lastDragPoint = UICamera.lastHitWorldPos;
            dragPlane = new Plane(cachedTransform.rotation * Vector3.negAxisZ, lastDragPoint);
            Vector2 shift = clipPanel.clipShift;
            clipPanel.clipShift = new Vector2(Mathf.Round(shift.x), Mathf.Round(shift.y));
            Vector3 p = cachedTransform.localPosition;
            p.x = Mathf.Round(p.x);
            p.y = Mathf.Round(p.y);
            cachedTransform.localPosition = p;
            return;
        }
        if (keepContentInside && clipPanel.clipMode != PanelClipMode.Off)
            ClampIntoView(releaseBehaviour == ReleaseBehaviour.Halt, AllowsHorizontal, AllowsVertical);
        if (dragEndedCallback != null)
            dragEndedCallback();
        if (!scrollable && restedCallback != null)
            restedCallback();
    }

    public void ApplyDrag()
    {
        if (!IsLive() || !scrollable)
            return;
        if (activeTouchId == NoTouch)
            activeTouchId = UICamera.activePointerId;
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (touch != null)
            touch.clickPolicy = UIClickPolicy.ClickIfStill;
        if (gradualDragStart && !dragBegun)
        {
            dragBegun = true;
            dragStartDelta = touch != null ? touch.accumDelta : Vector2.zero;
            if (dragBeganCallback != null)
                dragBeganCallback();
        }
        Camera cam = UICamera.activeEngineCamera;
        if (cam == null || touch == null)
            return;
        Vector2 at = gradualDragStart ? touch.screenPos - dragStartDelta : touch.screenPos;
        Ray ray = cam.ScreenPointToRay(new Vector3(at.x, at.y, 0f));
        float distance;
        if (!dragPlane.Raycast(ray, out distance))
            return;
        Vector3 point = ray.PointAtDistance(distance);
        Vector3 offset = point - lastDragPoint;
        lastDragPoint = point;
        if (offset.x != 0f || offset.y != 0f || offset.z != 0f)
        {
            offset = cachedTransform.WorldDirectionToLocal(offset);
            offset = RestrictToAxes(offset, 1f);
            offset = cachedTransform.LocalDirectionToWorld(offset);
        }
        if (releaseBehaviour == ReleaseBehaviour.Halt)
            velocity = Vector3.zero;
        else
            velocity = Vector3.Lerp(velocity, velocity + offset * (0.01f * flingStrength), 0.67f);
        if (!elasticOverscroll || releaseBehaviour != ReleaseBehaviour.CoastAndSpring)
        {
            MoveToWorld(offset);
        }
        else
        {
            Bounds b = GetContentBounds();
            Vector3 k = clipPanel.ConstrainDelta(new Vector2(b.min.x, b.min.y), new Vector2(b.max.x, b.max.y));
            if (k.length > 1f)
            {
                MoveToWorld(offset * 0.5f);
                velocity = velocity * 0.5f;
            }
            else
            {
                MoveToWorld(offset);
            }
        }
        if (keepContentInside && clipPanel.clipMode != PanelClipMode.Off && releaseBehaviour != ReleaseBehaviour.CoastAndSpring)
            ClampIntoView(true, AllowsHorizontal, AllowsVertical);
    }

    // A local motion kept to the axes the area allows.
    Vector3 RestrictToAxes(Vector3 v, float scale)
    {
        switch (axes)
        {
        case ScrollAxes.HorizontalOnly: return new Vector3(v.x * scale, 0f, 0f);
        case ScrollAxes.VerticalOnly: return new Vector3(0f, v.y * scale, 0f);
        case ScrollAxes.BothAxes: return new Vector3(v.x * scale, v.y * scale, 0f);
        default: return new Vector3(v.x * scale * axisWeights.x, v.y * scale * axisWeights.y, 0f);
        }
    }

    public void ApplyWheel(float delta)
    {
        if (!IsLive() || wheelSensitivity == 0f)
            return;
        StopSpring();
        scrollable = ComputeScrollable();
        if (Mathf.Sign(wheelImpulse) != Mathf.Sign(delta))
            wheelImpulse = 0f;
        wheelImpulse += delta * wheelSensitivity;
    }

    // After the input of the frame: the UI camera delivers it in its Update.
    protected virtual void LateUpdate()
    {
        if (!Application.isPlaying || !clipPanel)
            return;
        float dt = UiRealTime.Delta();
        if (barVisibility != BarVisibility.AlwaysVisible && (horizontalBar || verticalBar))
        {
            bool showH = false, showV = false;
            if (barVisibility != BarVisibility.VisibleWhileMoving || activeTouchId != NoTouch || velocity.length > MovingVelocity)
            {
                showV = NeedsVerticalBar();
                showH = NeedsHorizontalBar();
            }
            FadeBar(verticalBar, showV, dt);
            FadeBar(horizontalBar, showH, dt);
        }
        if (!scrollable)
            return;
        if (held)
        {
            wheelImpulse = 0f;
            UiMath.DampenVelocity(ref velocity, DampStrength, dt);
            return;
        }
        if (velocity.length > RestVelocity || wheelImpulse != 0f)
        {
            Vector3 push = RestrictToAxes(new Vector3(1f, 1f, 0f), wheelImpulse * WheelPushScale);
            velocity = velocity - cachedTransform.LocalDirectionToWorld(push);
            wheelImpulse = UiMath.SpringTowards(wheelImpulse, 0f, WheelSpringStrength, dt);
            Vector3 offset = UiMath.DampenVelocity(ref velocity, DampStrength, dt);
            MoveToWorld(offset);
            if (keepContentInside && clipPanel.clipMode != PanelClipMode.Off)
                ClampIntoView(false, AllowsHorizontal, AllowsVertical);
            if (coastingCallback != null)
                coastingCallback();
            return;
        }
        wheelImpulse = 0f;
        velocity = Vector3.zero;
        PanelGlide glide = FindComponentTyped<PanelGlide>();
        if (glide != null && glide.enabled)
            return;
        scrollable = false;
        if (restedCallback != null)
            restedCallback();
    }

    static void FadeBar(ValueBar bar, bool show, float dt)
    {
        if (!bar)
            return;
        float a = bar.GetAlpha();
        float next = Mathf.ClampZeroOne(a + (show ? dt * FadeInPerSecond : -dt * FadeOutPerSecond));
        if (next != a)
            bar.SetAlpha(next);
    }
}
