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
        body = GetComponent<Rigidbody>();
    }

    void Update()
    {
        if (body == null)
            own.rotation = own.rotation * Turn(useRealTime ? UiRealTime.Delta() : Time.deltaTime);
    }

    void FixedUpdate()
    {
        if (body != null)
            body.MoveRotation(body.rotation * Turn(Time.deltaTime));
    }

    Quaternion Turn(float dt) { return Quaternion.FromEulerVector(turnsPerSecond * (dt * 360f)); }
}
