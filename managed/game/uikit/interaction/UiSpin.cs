// Spins at a number of turns per second about each axis; through its rigid
// body's kinematic turn in the physics step when it has one.
using System;
using QortaEngine;

public class UiSpin : MonoBehaviour
{
    public Vector3 turnsPerSecond = new Vector3(0f, 0.1f, 0f);
    public bool useRealTime;
    [NonSerialized] public Rigidbody body;
    Transform own;

    void Start()
    {
        own = transform;
        body = FindComponentTyped<Rigidbody>();
    }

    void Update()
    {
        Vector3 turn;
        if (body == null && Turn(useRealTime ? UiRealTime.Delta() : Time.deltaTime, out turn))
            own.rotation = own.rotation * Quaternion.FromEulerVector(turn);
    }

    void FixedUpdate()
    {
        Vector3 turn;
        if (body != null && Turn(Time.deltaTime, out turn))
            body.MoveRotation(body.rotation * Quaternion.FromEulerVector(turn));
    }

    // Turns add up in the rotation: one NaN (a damaged rate) would stay.
    bool Turn(float dt, out Vector3 degrees)
    {
        degrees = turnsPerSecond * (dt * 360f);
        return UiMath.IsFinite(degrees.x + degrees.y + degrees.z);
    }
}
