// A navigation move: the raw axis values and the direction they classify as.
namespace QortaEngine.EventSystems
{
    public class MoveEventData : BaseEventData
    {
        Vector2 m_RawMove;
        NavigationMoveDirection m_Direction = NavigationMoveDirection.MoveNone;

        public MoveEventData(UIEventSystem eventSystem) : base(eventSystem) { m_RawMove = Vector2.zero; }

        public Vector2 rawMove { get { return m_RawMove; } set { m_RawMove = value; } }
        public NavigationMoveDirection direction { get { return m_Direction; } set { m_Direction = value; } }
    }
}
