// A slider whose foreground is a handle of variable length, not a fill: the
// bar size is the handle's fraction of the track (usually the visible part
// of scrolled content) and the value places the handle along the free rest
// of the track. The scrollable area writes value and size; the user drags the
// track or the handle.
using QortaEngine;

public class ScrollBarControl : SliderControl
{
    [SerializeField] protected float barSize = 1f;
    public float legacyScrollValue;
    public int legacyDirection = 2;

    const int LegacyDone = 2;

    public float GetLegacyScrollValue() { return SteppedValueGetter(); }
    public void SetLegacyScrollValue(float v) { ValueSetter(v); }

    public float GetBarSize() { return barSize; }

    public void SetBarSize(float x)
    {
        float s = Mathf.ClampZeroOne(x);
        if (barSize == s)
            return;
        barSize = s;
        dirty = true;
        if (!UiTools.BehaviourIsActive(this))
            return;
        if (current == null && onChange != null)
            RunChange();
        RefreshVisuals();
    }

    // A vertical scroll bar counts from the top unless reversed: the other
    // way round from the slider's own upgrade.
    public override void UpgradeLegacyData()
    {
        if (legacyDirection == LegacyDone)
            return;
        rawValue = legacyScrollValue;
        bool horizontal = legacyDirection == 0;
        fillDirection = LegacyFill(horizontal, horizontal ? legacyReversed : !legacyReversed);
        legacyDirection = LegacyDone;
    }

    public override void HookInput()
    {
        base.HookInput();
        if (!foreground || foreground.gameObject == gameObject || !HasCollider(foreground.gameObject))
            return;
        UiEventRelay relay = UiEventRelay.UiEventRelayFor(foreground.gameObject);
        relay.pressRelay += OnThumbPress;
        relay.dragRelay += OnThumbDrag;
        foreground.colliderFollowsSize = true;
    }

    // The handle's centre travels between half a handle from either end: a
    // touch is measured against that range.
    public override float LocalPointToValue(Vector2 p)
    {
        if (!foreground)
            return base.LocalPointToValue(p);
        float h = Mathf.ClampZeroOne(barSize) * 0.5f;
        Vector3[] c = foreground.LocalCornerPoints();
        float lo, hi, at;
        if (IsHorizontal())
        {
            lo = Mathf.Lerp(c[0].x, c[2].x, h);
            hi = Mathf.Lerp(c[0].x, c[2].x, 1f - h);
            at = p.x;
        }
        else
        {
            lo = Mathf.Lerp(c[0].y, c[1].y, h);
            hi = Mathf.Lerp(c[0].y, c[1].y, 1f - h);
            at = p.y;
        }
        if (hi - lo == 0f)
            return SteppedValueGetter();
        return IsInverted() ? (hi - at) / (hi - lo) : (at - lo) / (hi - lo);
    }

    public override void RefreshVisuals()
    {
        if (!foreground)
        {
            base.RefreshVisuals();
            return;
        }
        dirty = false;
        float h = Mathf.ClampZeroOne(barSize) * 0.5f;
        float centre = Mathf.Lerp(h, 1f - h, SteppedValueGetter());
        float lo = centre - h, hi = centre + h;
        switch (fillDirection)
        {
        case BarFillDirection.RightToLeft: foreground.drawnPart = new Vector4(1f - hi, 0f, 1f - lo, 1f); break;
        case BarFillDirection.BottomToTop: foreground.drawnPart = new Vector4(0f, lo, 1f, hi); break;
        case BarFillDirection.TopToBottom: foreground.drawnPart = new Vector4(0f, 1f - hi, 1f, 1f - lo); break;
        default: foreground.drawnPart = new Vector4(lo, 0f, hi, 1f); break;
        }
        if (thumb)
        {
            Vector4 r = foreground.DrawnRectangle();
            var mid = new Vector3((r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f, 0f);
            SetThumbPosition(foreground.UiRectCachedTransform().LocalPointToWorld(mid));
        }
    }
}
