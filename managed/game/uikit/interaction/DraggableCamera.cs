// Pans a camera by dragging: presses, drags and wheel turns forwarded by a
// relay move the camera against the finger, leave momentum that dies down on
// real time, and keep the view inside the box of the widgets under a root,
// at once or with a spring.
using System;
using QortaEngine;

public class DraggableCamera : MonoBehaviour
{
    public Transform boundsRoot;
    [NonSerialized] public Camera viewCamera;
    [NonSerialized] public Transform ownTransform;
    [NonSerialized] public UIScreenRoot uiRoot;
    public Vector2 dragScale = Vector2.one;
    public float wheelFactor;
    public ReleaseBehaviour releaseBehaviour = ReleaseBehaviour.CoastAndSpring;
    public bool gradualDragStart = true;
    public float flingStrength = 35f;
    [NonSerialized] public bool held;
    [NonSerialized] public Vector2 velocity;
    [NonSerialized] public Bounds cachedBounds;
    [NonSerialized] public float wheelImpulse;
    [NonSerialized] public bool dragBegun;

    const float SpringStrength = 13f;
    const float DampStrength = 9f;
    const float WheelSpring = 20f;

    public Vector2 GetVelocity() { return velocity; }
    public void SetVelocity(Vector2 v) { velocity = v; }

    void Awake() { SetUpCamera(); }

    void SetUpCamera()
    {
        viewCamera = FindComponentTyped<Camera>();
        ownTransform = transform;
        uiRoot = UiTools.ComponentUpward<UIScreenRoot>(gameObject);
        if (boundsRoot == null)
        {
            Debug.LogLevel1WithContext(UiTools.HierarchyPath(gameObject) + UiLiterals.CameraNeedsBoundsRoot, this);
            enabled = false;
        }
    }

    public Vector3 ViewOffset()
    {
        if (boundsRoot == null || boundsRoot.childCount == 0 || !viewCamera)
            return Vector3.zero;
        Rect r = viewCamera.rect;
        float w = Screen.width, h = Screen.height;
        Vector3 a = viewCamera.ScreenToWorldPoint(new Vector3(r.x * w, r.y * h, 0f));
        Vector3 b = viewCamera.ScreenToWorldPoint(new Vector3((r.x + r.width) * w, (r.y + r.height) * h, 0f));
        Vector2 o = UiMath.ContainOffset(new Vector2(cachedBounds.min.x, cachedBounds.min.y),
                                         new Vector2(cachedBounds.max.x, cachedBounds.max.y),
                                         new Vector2(a.x, a.y), new Vector2(b.x, b.y));
        return new Vector3(o.x, o.y, 0f);
    }

    public bool KeepInBounds(bool immediate)
    {
        if (ownTransform == null || boundsRoot == null)
            return false;
        Vector3 o = ViewOffset();
        if (!(o.lengthSquared > 0f))
            return false;
        if (immediate)
        {
            ownTransform.position = ownTransform.position - o;
            return true;
        }
        UISpringToTarget spring = UISpringToTarget.StartSpring(gameObject, ownTransform.position - o, SpringStrength);
        spring.moveInWorld = true;
        spring.useRealTime = true;
        return true;
    }

    void HaltSpring()
    {
        UISpringToTarget spring = FindComponentTyped<UISpringToTarget>();
        if (spring)
            spring.enabled = false;
    }

    public void ApplyPress(bool pressed)
    {
        if (pressed)
            dragBegun = false;
        if (boundsRoot == null)
            return;
        held = pressed;
        if (pressed)
        {
            cachedBounds = UiMath.WorldWidgetBounds(boundsRoot);
            velocity = Vector2.zero;
            wheelImpulse = 0f;
            HaltSpring();
        }
        else if (releaseBehaviour == ReleaseBehaviour.CoastAndSpring)
        {
            KeepInBounds(false);
        }
    }

    public void ApplyDrag(Vector2 delta)
    {
        if (gradualDragStart && !dragBegun)
        {
            dragBegun = true;
            return;
        }
        if (UICamera.activePointer != null)
            UICamera.activePointer.clickPolicy = UIClickPolicy.ClickIfStill;
        if (uiRoot)
            delta *= uiRoot.ScreenToVirtualFactor();
        Vector2 m = new Vector2(-delta.x * dragScale.x, -delta.y * dragScale.y);
        // A damaged scale (NaN, endless) would move the view where no bound
        // brings it back.
        if (!UiMath.IsFinite(m.x + m.y))
            return;
        ownTransform.localPosition += new Vector3(m.x, m.y, 0f);
        velocity = Vector2.Lerp(velocity, velocity + m * (0.01f * flingStrength), 0.67f);
        if (releaseBehaviour != ReleaseBehaviour.CoastAndSpring && KeepInBounds(true))
        {
            velocity = Vector2.zero;
            wheelImpulse = 0f;
        }
    }

    public void ApplyScroll(float d)
    {
        if (!enabled || !gameObject.activeInHierarchy)
            return;
        if ((wheelImpulse >= 0f) != (d >= 0f))
            wheelImpulse = 0f;
        wheelImpulse += d * wheelFactor;
    }

    void Update()
    {
        // Switched on again by code without its root, it has no box to keep to.
        if (boundsRoot == null)
            return;
        float dt = UiRealTime.Delta();
        if (held)
        {
            HaltSpring();
        }
        else
        {
            velocity += dragScale * (wheelImpulse * 20f);
            wheelImpulse = UiMath.SpringTowards(wheelImpulse, 0f, WheelSpring, dt);
            // An endless push (a damaged fling or wheel setting) stops at
            // once instead of throwing the view away.
            if (float.IsInfinity(velocity.length))
                velocity = Vector2.zero;
            if (velocity.length > 0.01f)
            {
                Vector2 moved = UiMath.DampenVelocity(ref velocity, DampStrength, dt);
                ownTransform.localPosition += new Vector3(moved.x, moved.y, 0f);
                cachedBounds = UiMath.WorldWidgetBounds(boundsRoot);
                if (!KeepInBounds(releaseBehaviour == ReleaseBehaviour.Halt))
                    HaltSpring();
                return;
            }
        }
        wheelImpulse = 0f;
        UiMath.DampenVelocity(ref velocity, DampStrength, dt);
    }
}
