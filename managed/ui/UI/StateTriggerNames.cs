// The animator trigger of each interaction state of a control.
using System;

namespace QortaEngine.UI
{
    [Serializable]
    public class StateTriggerNames
    {
        [SerializeField] string m_IdleTrigger = "Idle";
        [SerializeField] string m_HoveredTrigger = "Hovered";
        [SerializeField] string m_HeldTrigger = "Held";
        [SerializeField] string m_UnavailableTrigger = "Unavailable";

        public string idleTrigger { get { return m_IdleTrigger; } set { m_IdleTrigger = value; } }
        public string hoveredTrigger { get { return m_HoveredTrigger; } set { m_HoveredTrigger = value; } }
        public string heldTrigger { get { return m_HeldTrigger; } set { m_HeldTrigger = value; } }
        public string unavailableTrigger { get { return m_UnavailableTrigger; } set { m_UnavailableTrigger = value; } }
    }
}
