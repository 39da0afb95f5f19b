// Tilts towards the pointer: a pointer at the right edge turns the object
// about its vertical axis, one at the top about its horizontal axis, eased
// on real time.
using System;
using QortaEngine;

public class UiPointerPan : MonoBehaviour
{
    public Vector2 panDegrees = new Vector2(5f, 3f);
    public float panRange = 1f;
    [NonSerialized] public Quaternion restRotation;
    [NonSerialized] public Vector2 panState;
    Transform own;

    void Start()
    {
        own = transform;
        restRotation = own.localRotation;
    }

    void Update()
    {
        float dt = UiRealTime.Delta();
        Vector3 m = Input.mousePosition;
        float hw = Screen.width * 0.5f, hh = Screen.height * 0.5f;
        // A screen of no pixels (a minimised window) has no edge to lean to;
        // dividing by it would leave the eased state NaN for good.
        if (!(hw > 0f) || !(hh > 0f))
            return;
        // NaN fails the test too and takes the floor.
        if (!(panRange >= 0.1f))
            panRange = 0.1f;
        float x = Mathf.Clamp((m.x - hw) / hw / panRange, -1f, 1f);
        float y = Mathf.Clamp((m.y - hh) / hh / panRange, -1f, 1f);
        panState = Vector2.Lerp(panState, new Vector2(x, y), Mathf.ClampZeroOne(dt * 5f));
        own.localRotation = restRotation * Quaternion.FromEulerDegrees(-panState.y * panDegrees.y, panState.x * panDegrees.x, 0f);
    }
}
