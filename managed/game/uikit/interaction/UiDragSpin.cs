// Turns a target about its parent's vertical axis by horizontal drags; a
// drag never ends in a click.
using QortaEngine;

public class UiDragSpin : MonoBehaviour
{
    public Transform spinTarget;
    public float spinSpeed = 1f;
    Transform own;

    void Start() { own = transform; }

    void OnUiDrag(Vector2 delta)
    {
        if (UICamera.activePointer != null)
            UICamera.activePointer.clickPolicy = UIClickPolicy.NoClick;
        Transform t = spinTarget != null ? spinTarget : own != null ? own : transform;
        // Turns add up in the target: one NaN (a damaged speed) would stay.
        float angle = -0.5f * delta.x * spinSpeed;
        if (UiMath.IsFinite(angle))
            t.localRotation = Quaternion.FromEulerDegrees(0f, angle, 0f) * t.localRotation;
    }
}
