// The record every UI event carries: the event system it belongs to and
// whether a handler used it. Modules keep their records and reuse them.
namespace QortaEngine.EventSystems
{
    public class BaseEventData
    {
        readonly UIEventSystem m_OwnerSystem;
        bool m_Consumed;

        public BaseEventData(UIEventSystem eventSystem) { m_OwnerSystem = eventSystem; }

        public UIEventSystem ownerSystem { get { return m_OwnerSystem; } }
        public bool consumed { get { return m_Consumed; } }

        public void ClearConsumed() { m_Consumed = false; }
        public void Consume() { m_Consumed = true; }

        public InputModuleBase activeModule { get { return m_OwnerSystem.activeModule; } }

        // Setting goes through the event system so that deselect and select carry this record.
        public GameObject selection
        {
            get { return m_OwnerSystem.selection; }
            set { m_OwnerSystem.SetSelection(value, this); }
        }
    }
}
