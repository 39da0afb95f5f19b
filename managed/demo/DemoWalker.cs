// The second scene's walking character: a character controller that walks
// a square of side Side under SimpleMove at Speed, starting along +x, then
// +z, -x and -z, and climbs the step on its first side. Its body is the
// built-in sphere stretched over the capsule, its own collider switched off.
using QortaEngine;

public class DemoWalker : MonoBehaviour
{
    public const float Side = 0.4f;
    public const float Speed = 0.8f;

    CharacterController m_Controller;
    Vector3 m_Start;
    int m_Leg;

    static readonly Vector3[] Corners = {
        new Vector3(Side, 0, 0), new Vector3(Side, 0, Side), new Vector3(0, 0, Side), new Vector3(0, 0, 0)
    };

    void Start()
    {
        m_Controller = FindComponentTyped<CharacterController>();
        m_Start = transform.position;
        GameObject body = GameObject.CreatePrimitive(PrimitiveType.Sphere);
        if (body == null || m_Controller == null)
            return;
        Collider own = body.GetComponent<Collider>();
        if (own != null)
        {
            // At once: a collider inside the walker's capsule would stop its first moves.
            own.enabled = false;
            DestroyNoDelay(own);
        }
        body.transform.parent = transform;
        body.transform.localPosition = Vector3.zero;
        float width = m_Controller.radius * 2;
        body.transform.localScale = new Vector3(width, m_Controller.height, width);
    }

    void Update()
    {
        if (m_Controller == null)
            return;
        Vector3 target = m_Start + Corners[m_Leg];
        Vector3 offset = target - transform.position;
        offset.y = 0;
        if (offset.length < Speed * 0.05f)
        {
            m_Leg = (m_Leg + 1) % Corners.Length;
            target = m_Start + Corners[m_Leg];
            offset = target - transform.position;
            offset.y = 0;
        }
        m_Controller.SimpleMove(offset.normalizedCopy * Speed);
    }
}
