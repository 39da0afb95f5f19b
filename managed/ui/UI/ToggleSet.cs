// The members of a group of toggles, of which at most one is on; whether the
// last one on may be switched off too.
using System;
using System.Collections.Generic;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public class ToggleSet : UIComponentBase
    {
        [SerializeField] bool m_AllowAllOff;
        readonly List<Toggle> m_Members = new List<Toggle>();

        static Predicate<Toggle> s_IsOn;
        static Func<Toggle, bool> s_IsOnSelector;

        protected ToggleSet() {}

        public bool allowAllOff { get { return m_AllowAllOff; } set { m_AllowAllOff = value; } }

        public void AddMember(Toggle toggle)
        {
            if (!m_Members.Contains(toggle))
                m_Members.Add(toggle);
        }

        public void RemoveMember(Toggle toggle)
        {
            if (m_Members.Contains(toggle))
                m_Members.Remove(toggle);
        }

        void RequireMember(Toggle toggle)
        {
            if (toggle == null || !m_Members.Contains(toggle))
                throw new ArgumentException(string.Format("Toggle {0} is not a member of the toggle set {1}", toggle, this));
        }

        public void MemberSwitchedOn(Toggle toggle)
        {
            RequireMember(toggle);
            for (int i = 0; i < m_Members.Count; ++i)
            {
                if (m_Members[i] != toggle)
                    m_Members[i].switchedOn = false;
            }
        }

        public bool AnyOn()
        {
            if (s_IsOn == null)
                s_IsOn = IsOn;
            return m_Members.Find(s_IsOn) != null;
        }

        public IEnumerable<Toggle> MembersOn()
        {
            if (s_IsOnSelector == null)
                s_IsOnSelector = IsOn;
            return System.Linq.Enumerable.Where(m_Members, s_IsOnSelector);
        }

        static bool IsOn(Toggle toggle) { return toggle.switchedOn; }

        // Off for every member even when the set keeps one on; the setting stays.
        public void SwitchAllOff()
        {
            bool allowed = m_AllowAllOff;
            m_AllowAllOff = true;
            for (int i = 0; i < m_Members.Count; ++i)
                m_Members[i].switchedOn = false;
            m_AllowAllOff = allowed;
        }
    }
}
