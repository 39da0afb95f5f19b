// Turns towards a target, a share of the way each frame.
using QortaEngine;

public class UiFaceTarget : MonoBehaviour
{
    public Transform target;
    public float turnRate = 8f;
    Transform own;

    void Start() { own = transform; }

    void LateUpdate()
    {
        if (target == null)
            return;
        Vector3 d = target.position - own.position;
        if (d.length <= 0.001f)
            return;
        Quaternion look = Quaternion.LookRotation(d, Vector3.axisY);
        own.rotation = Quaternion.Slerp(own.rotation, look, UiMath.FollowShare(Time.deltaTime, turnRate));
    }
}
