// Makes each primitive at start, far from the demo's scene, and logs the mesh
// its filter holds: "DemoPrimitiveProbe <name>: <mesh name>, <n> vertices,
// half sizes <x> <y> <z>" (or "no mesh"). On the next frame, once the physics
// world holds their colliders, it casts a ray at the plane's face from above
// and at the quad's face from its front (both a little off centre) and logs
// "DemoPrimitiveProbe <name>: ray hits <object> at <distance>" or
// "DemoPrimitiveProbe <name>: ray hits nothing".
using System.Globalization;
using QortaEngine;

public class DemoPrimitiveProbe : MonoBehaviour
{
    static readonly Vector3 kFarAway = new Vector3(500f, -500f, 500f);
    const float kRayStart = 2f;

    GameObject m_Plane;
    GameObject m_Quad;
    int m_Frames;

    static string Text(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

    void Start()
    {
        for (int type = 0; type < 6; ++type)
        {
            GameObject primitive = GameObject.CreatePrimitive((PrimitiveType)type);
            primitive.transform.position = kFarAway + new Vector3(10f * type, 0f, 0f);
            MeshFilter filter = primitive.GetComponent<MeshFilter>();
            Mesh mesh = filter != null ? filter.sharedMesh : null;
            if (mesh == null)
            {
                Debug.LogMessage("DemoPrimitiveProbe " + primitive.name + ": no mesh");
                continue;
            }
            Vector3 half = mesh.bounds.extents;
            Debug.LogMessage("DemoPrimitiveProbe " + primitive.name + ": " + mesh.name + ", " + mesh.vertexCount +
                             " vertices, half sizes " + Text(half.x) + " " + Text(half.y) + " " + Text(half.z));
            if (type == (int)PrimitiveType.Plane)
                m_Plane = primitive;
            else if (type == (int)PrimitiveType.Quad)
                m_Quad = primitive;
        }
    }

    void Update()
    {
        if (++m_Frames != 2)
            return;
        Cast(m_Plane, new Vector3(0.3f, kRayStart, -0.2f), Vector3.negAxisY);
        Cast(m_Quad, new Vector3(0.2f, 0.1f, -kRayStart), Vector3.axisZ);
    }

    static void Cast(GameObject target, Vector3 offset, Vector3 direction)
    {
        if (target == null)
            return;
        RaycastHit hit;
        string seen = Physics.RaycastWithHitAndDistance(target.transform.position + offset, direction, out hit, 2f * kRayStart)
            ? hit.collider.gameObject.name + " at " + Text(hit.distance) : "nothing";
        Debug.LogMessage("DemoPrimitiveProbe " + target.name + ": ray hits " + seen);
    }
}
