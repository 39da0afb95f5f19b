// Moves a target (a window, a clipped panel's content) by the finger's drag
// on a plane facing the camera: exactly while the finger is down, then
// coasting on the collected momentum, kept inside its panel's clip region at
// once or by a spring. The scroll wheel pushes it too.
using System;
using QortaEngine;

public enum DragEffect
{
    NoMomentum = 0,
    Momentum = 1,
    MomentumAndSpring = 2,
}

public class DragMover : MonoBehaviour
{
    public Transform dragTarget;
    [NonSerialized] public AnchoredRect contentRect;
    [NonSerialized] public UIPanel clipPanelRegion;
    public Vector3 wheelMovement = Vector3.zero;
    public bool restrictToPanel;
    public DragEffect dragEffect = DragEffect.MomentumAndSpring;
    public float momentumStrength = 35f;
    [SerializeField] Vector3 axisScale = new Vector3(1f, 1f, 0f);
    [SerializeField] float legacyWheelFactor;
    [NonSerialized] public Plane dragPlane;
    [NonSerialized] public Vector3 targetPosition;
    [NonSerialized] public Vector3 lastPlanePoint;
    [NonSerialized] public Vector3 momentum = Vector3.zero;
    [NonSerialized] public Vector3 wheelVelocity = Vector3.zero;
    [NonSerialized] public Bounds contentBounds;
    [NonSerialized] public int dragTouchId;
    [NonSerialized] public bool dragStarted;
    [NonSerialized] public bool isPressed;

    const float StopBelow = 0.0001f;
    const float DampStrength = 9f;
    const float WheelSpring = 20f;

    public Vector3 AxisScaleGetter() { return axisScale; }
    public void AxisScaleSetter(Vector3 v) { axisScale = v; }

    void OnEnable()
    {
        if (legacyWheelFactor != 0f)
        {
            wheelMovement = axisScale * legacyWheelFactor;
            legacyWheelFactor = 0f;
        }
        if (contentRect == null && dragTarget && Application.isPlaying)
            contentRect = dragTarget.FindComponentTyped<AnchoredRect>();
    }

    void OnDisable() { dragStarted = false; }

    void FindClipPanel()
    {
        clipPanelRegion = dragTarget ? UIPanel.PanelFor(dragTarget.parent) : null;
        if (clipPanelRegion == null)
            restrictToPanel = false;
    }

    void MeasureContent()
    {
        if (clipPanelRegion == null)
            return;
        Transform panelTransform = clipPanelRegion.transform;
        if (contentRect)
        {
            Matrix4x4 m = panelTransform.worldToLocalMatrix;
            Vector3[] corners = contentRect.WorldCornerPoints();
            Bounds b = new Bounds(m.TransformPointAffine(corners[0]), Vector3.zero);
            for (int i = 1; i < 4; ++i)
                b.GrowToPoint(m.TransformPointAffine(corners[i]));
            contentBounds = b;
        }
        else
        {
            contentBounds = UiMath.LocalWidgetBounds(panelTransform, dragTarget);
        }
    }

    public void CancelMovement()
    {
        targetPosition = dragTarget ? dragTarget.position : Vector3.zero;
        momentum = Vector3.zero;
        wheelVelocity = Vector3.zero;
    }

    void HaltTargetSpring()
    {
        UISpringToTarget spring = dragTarget ? dragTarget.FindComponentTyped<UISpringToTarget>() : null;
        if (spring)
            spring.enabled = false;
    }

    bool Usable() { return enabled && gameObject.activeInHierarchy && dragTarget; }

    void OnUiPress(bool pressed)
    {
        if (!Usable())
            return;
        if (pressed)
        {
            if (isPressed)
                return;
            dragTouchId = UICamera.activePointerId;
            isPressed = true;
            dragStarted = false;
            CancelMovement();
            if (restrictToPanel)
            {
                if (clipPanelRegion == null)
                    FindClipPanel();
                if (restrictToPanel)
                    MeasureContent();
            }
            HaltTargetSpring();
            Transform facing = clipPanelRegion ? clipPanelRegion.transform
                             : UICamera.activeEngineCamera ? UICamera.activeEngineCamera.transform : null;
            Quaternion rot = facing ? facing.rotation : Quaternion.identity;
            dragPlane = new Plane(rot * Vector3.negAxisZ, UICamera.lastHitWorldPos);
            return;
        }
        if (!isPressed || dragTouchId != UICamera.activePointerId)
            return;
        isPressed = false;
        if (restrictToPanel && dragEffect == DragEffect.MomentumAndSpring && clipPanelRegion)
        {
            if (clipPanelRegion.PullIntoView(dragTarget, ref contentBounds, false))
                CancelMovement();
        }
    }

    void OnUiDrag(Vector2 delta)
    {
        if (!isPressed || dragTouchId != UICamera.activePointerId || !Usable())
            return;
        if (UICamera.activePointer != null)
            UICamera.activePointer.clickPolicy = UIClickPolicy.ClickIfStill;
        if (!UICamera.activeEngineCamera)
            return;
        Ray ray = UICamera.ActivePointerRay();
        float d;
        if (!dragPlane.Raycast(ray, out d))
            return;
        Vector3 p = ray.PointAtDistance(d);
        Vector3 offset = p - lastPlanePoint;
        lastPlanePoint = p;
        if (!dragStarted)
        {
            dragStarted = true;
            offset = Vector3.zero;
        }
        if (offset.x != 0f || offset.y != 0f)
        {
            offset = dragTarget.WorldDirectionToLocal(offset);
            offset.ScaleInPlace(axisScale);
            offset = dragTarget.LocalDirectionToWorld(offset);
        }
        // A damaged axis scale (NaN, endless) would move the target where no
        // clip region brings it back.
        if (!UiMath.IsFinite(offset.x + offset.y + offset.z))
            return;
        if (dragEffect != DragEffect.NoMomentum)
            momentum = Vector3.Lerp(momentum, momentum + offset * (0.01f * momentumStrength), 0.67f);
        Vector3 before = dragTarget.localPosition;
        MoveTarget(offset);
        if (restrictToPanel && clipPanelRegion)
        {
            contentBounds.center = contentBounds.center + (dragTarget.localPosition - before);
            if (dragEffect != DragEffect.MomentumAndSpring && clipPanelRegion.PullIntoView(dragTarget, ref contentBounds, true))
                CancelMovement();
        }
    }

    void MoveTarget(Vector3 worldDelta)
    {
        if (clipPanelRegion)
        {
            targetPosition += worldDelta;
            dragTarget.position = targetPosition;
            Vector3 lp = dragTarget.localPosition;
            dragTarget.localPosition = new Vector3(Mathf.Round(lp.x), Mathf.Round(lp.y), lp.z);
            ScrollableArea area = clipPanelRegion.FindComponentTyped<ScrollableArea>();
            if (area)
                area.RefreshBars(true);
            return;
        }
        dragTarget.position += worldDelta;
    }

    void LateUpdate()
    {
        if (!dragTarget)
            return;
        float dt = UiRealTime.Delta();
        momentum -= wheelVelocity;
        wheelVelocity = UiMath.SpringTowards(wheelVelocity, Vector3.zero, WheelSpring, dt);
        if (isPressed)
        {
            targetPosition = dragTarget.position;
        }
        else
        {
            // NaN or an endless push (a damaged strength or wheel setting)
            // stops like a spent one instead of throwing the target away.
            float speed = momentum.length;
            if (float.IsInfinity(speed))
                momentum = Vector3.zero;
            if (!(speed >= StopBelow) || float.IsInfinity(speed))
                return;
            if (clipPanelRegion == null)
                FindClipPanel();
            MoveTarget(UiMath.DampenVelocity(ref momentum, DampStrength, dt));
            if (restrictToPanel && clipPanelRegion)
            {
                MeasureContent();
                if (clipPanelRegion.PullIntoView(dragTarget, ref contentBounds, dragEffect == DragEffect.NoMomentum))
                    CancelMovement();
                else
                    HaltTargetSpring();
            }
        }
        UiMath.DampenVelocity(ref momentum, DampStrength, dt);
    }

    void OnUiScroll(float delta)
    {
        if (enabled && gameObject.activeInHierarchy)
            wheelVelocity -= wheelMovement * (delta * 0.05f);
    }
}
