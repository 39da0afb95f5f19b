// The transition of an animator layer, as the engine writes it: three 32-bit words.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
        int m_Name;
        int m_UserName;
        float m_NormalizedTime;

        public bool MatchesName(string name) { return Animator.StringToHash(name) == m_Name; }
        public bool MatchesUserName(string name) { return Animator.StringToHash(name) == m_UserName; }
        public int transitionNameHash { get { return m_Name; } }
        public int transitionUserNameHash { get { return m_UserName; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
    }
}
