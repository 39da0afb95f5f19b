// Counts the particle collision messages its game object hears, by the name
// of the game object each names as the other side, and logs the counts once:
// "DemoParticleCollisionProbe <own name> heard <n> from <other name>".
using System.Collections.Generic;
using QortaEngine;

public class DemoParticleCollisionProbe : MonoBehaviour
{
    // As DataFolderParticleCollisionProbe::kReportFrame.
    const int kReportFrame = 20;

    readonly Dictionary<string, int> m_Heard = new Dictionary<string, int>();
    readonly List<string> m_Order = new List<string>();
    int m_Frames;

    void OnParticleCollision(GameObject other)
    {
        string name = other != null ? other.name : "(none)";
        int count;
        if (!m_Heard.TryGetValue(name, out count))
            m_Order.Add(name);
        m_Heard[name] = count + 1;
    }

    void Update()
    {
        if (++m_Frames != kReportFrame)
            return;
        if (m_Order.Count == 0)
            Debug.LogMessage("DemoParticleCollisionProbe " + gameObject.name + " heard nothing");
        foreach (string name in m_Order)
            Debug.LogMessage("DemoParticleCollisionProbe " + gameObject.name + " heard " + m_Heard[name] + " from " + name);
    }
}
