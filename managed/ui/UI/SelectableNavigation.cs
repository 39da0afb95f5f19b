// How directional navigation leaves a control: along which axes a neighbour
// is searched automatically, or which four neighbours are named. A stored
// value inside every control.
using System;

namespace QortaEngine.UI
{
    // A small bit set: 1 the horizontal axis, 2 the vertical one.
    public enum SelectableNavigationMode
    {
        NoNavigation = 0,
        HorizontalOnly = 1,
        VerticalOnly = 2,
        BothAxes = 3,
        ExplicitNeighbours = 4
    }

    [Serializable]
    public struct SelectableNavigation
    {
        [SerializeField] SelectableNavigationMode m_Mode;
        [SerializeField] SelectableControl m_NeighbourUp;
        [SerializeField] SelectableControl m_NeighbourDown;
        [SerializeField] SelectableControl m_NeighbourLeft;
        [SerializeField] SelectableControl m_NeighbourRight;

        public SelectableNavigationMode mode { get { return m_Mode; } set { m_Mode = value; } }
        public SelectableControl neighbourUp { get { return m_NeighbourUp; } set { m_NeighbourUp = value; } }
        public SelectableControl neighbourDown { get { return m_NeighbourDown; } set { m_NeighbourDown = value; } }
        public SelectableControl neighbourLeft { get { return m_NeighbourLeft; } set { m_NeighbourLeft = value; } }
        public SelectableControl neighbourRight { get { return m_NeighbourRight; } set { m_NeighbourRight = value; } }

        public static SelectableNavigation SelectableNavigationDefault
        {
            get
            {
                SelectableNavigation navigation = new SelectableNavigation();
                navigation.m_Mode = SelectableNavigationMode.BothAxes;
                return navigation;
            }
        }
    }
}
