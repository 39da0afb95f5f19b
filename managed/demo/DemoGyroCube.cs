// The title scene's gyroscope cube: turned every frame to the device's
// attitude while the gyroscope runs.
using QortaEngine;

public class DemoGyroCube : MonoBehaviour
{
    void Start() { Input.gyroscope.enabled = true; }

    void Update()
    {
        if (Input.gyroscope.enabled)
            transform.localRotation = Input.gyroscope.attitude;
    }
}
