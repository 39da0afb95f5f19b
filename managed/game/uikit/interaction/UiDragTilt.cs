// Leans with its own sideways movement, clockwise when moving right, and
// springs back upright when the movement stops.
using System;
using QortaEngine;

public class UiDragTilt : MonoBehaviour
{
    public float tiltDegrees = 30f;
    [NonSerialized] public Vector3 lastPosition;
    [NonSerialized] public float tiltAngle;
    Transform own;

    void Start()
    {
        own = transform;
        lastPosition = own.position;
    }

    void Update()
    {
        Vector3 p = own.position;
        Vector3 d = p - lastPosition;
        lastPosition = p;
        // The lean adds up: one NaN (a damaged setting) would stay.
        float lean = d.x * tiltDegrees;
        if (UiMath.IsFinite(lean))
            tiltAngle += lean;
        tiltAngle = UiMath.SpringTowards(tiltAngle, 0f, 20f, Time.deltaTime);
        own.localRotation = Quaternion.FromEulerDegrees(0f, 0f, -tiltAngle);
    }
}
