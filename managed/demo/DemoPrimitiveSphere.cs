// The title scene's primitive: at start a sphere made by
// GameObject.CreatePrimitive (the built-in sphere mesh, its sphere collider
// and the default diffuse material), scaled to Diameter, falls from Drop
// above the top of the ledge this script sits on and comes to rest on the
// ledge's mesh collider.
using QortaEngine;

public class DemoPrimitiveSphere : MonoBehaviour
{
    public const float Diameter = 0.34f;
    public const float Drop = 0.12f;

    void Start()
    {
        GameObject sphere = GameObject.CreatePrimitive(PrimitiveType.Sphere);
        if (sphere == null)
            return;
        sphere.transform.localScale = new Vector3(Diameter, Diameter, Diameter);
        Vector3 ledge = transform.position;
        float top = ledge.y + transform.localScale.y * 0.5f;
        sphere.transform.position = new Vector3(ledge.x, top + Diameter * 0.5f + Drop, ledge.z);
        sphere.AddComponent<Rigidbody>();
    }
}
