// The second scene's navigation: on the first frame the three agent cubes
// ("Nav Agent 0".."2") are sent to the far side of the block, and this
// object, a carving obstacle, slides from the floor's right edge across the
// right-hand way round it, so that the agents walk round the block and round it.
using QortaEngine;

public class DemoNavigation : MonoBehaviour
{
    public const float Speed = 2.5f;
    // The scene is in view for about half a second: the agents hurry.
    public const float AgentSpeed = 8.0f, AgentAcceleration = 60.0f;

    static readonly Vector3[] Targets = {
        new Vector3(-1.5f, 0.3f, 11.5f), new Vector3(1.5f, 0.3f, 11.5f), new Vector3(-0.2f, 0.3f, 11.5f)
    };
    static readonly Vector3 End = new Vector3(1.35f, 0.45f, 10.0f);

    void Start()
    {
        for (int i = 0; i < Targets.Length; ++i)
        {
            GameObject agentObject = GameObject.Find("Nav Agent " + i);
            NavMeshAgent agent = agentObject != null ? agentObject.GetComponent<NavMeshAgent>() : null;
            if (agent == null)
                continue;
            agent.speed = AgentSpeed;
            agent.acceleration = AgentAcceleration;
            agent.angularSpeed = 1440;
            agent.SetDestination(Targets[i]);
        }
    }

    void Update()
    {
        Vector3 offset = End - transform.position;
        float step = Speed * Time.deltaTime;
        transform.position = offset.length <= step ? End : transform.position + offset.normalizedCopy * step;
    }
}
