// Torques that turn a rigid body toward a point or hold it upright, added
// with the engine's default force mode.
using QortaEngine;

namespace QorExtensions
{
    public static class RigidbodyExtensions
    {
        const float kDegreesPerRadian = 57.29578f;

        // Stronger the farther the body's forward axis is from the target.
        public static void TorqueToward(this Rigidbody rigidbody, Vector3 target, float strength)
        {
            Vector3 forward = rigidbody.transform.zAxisDirection;
            Vector3 toTarget = target - rigidbody.position;
            float angle = Vector3.AngleBetween(forward, toTarget);
            rigidbody.AddTorqueDefaultMode(Vector3.Cross(forward, toTarget) * angle * strength);
        }

        // Pushes the up axis the body will have after stability / speed of
        // its current spin back toward world up. A speed of 0 gives a torque
        // that is not a number: callers pass a non-zero speed.
        public static void Stabilize(this Rigidbody rigidbody, float stability, float speed)
        {
            rigidbody.AddTorqueDefaultMode(UprightTorque(rigidbody, stability, speed));
        }

        // Only the part about the forward axis: roll is corrected, pitch and yaw are left.
        public static void StabilizeRoll(this Rigidbody rigidbody, float stability, float speed)
        {
            Vector3 torque = UprightTorque(rigidbody, stability, speed);
            rigidbody.AddTorqueDefaultMode(Vector3.ProjectOnto(torque, rigidbody.transform.zAxisDirection));
        }

        static Vector3 UprightTorque(Rigidbody rigidbody, float stability, float speed)
        {
            Vector3 spin = rigidbody.angularVelocity;
            float angle = spin.length * kDegreesPerRadian * stability / speed;
            Vector3 predictedUp = Quaternion.FromAngleAxis(angle, spin) * rigidbody.transform.yAxisDirection;
            return Vector3.Cross(predictedUp, new Vector3(0f, 1f, 0f)) * speed;
        }
    }
}
