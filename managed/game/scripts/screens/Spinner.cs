// Turns its object about z while switched on.
using QortaEngine;

public class Spinner : MonoBehaviour
{
    public bool spinning;
    public float speed = 10f;

    public void SetSpinning(bool spinning) { this.spinning = spinning; }

    void Update()
    {
        if (!spinning)
            return;
        Vector3 angles = transform.eulerAngles;
        transform.eulerAngles = new Vector3(angles.x, angles.y, angles.z + Time.deltaTime * speed);
    }
}
