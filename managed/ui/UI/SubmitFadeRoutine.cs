// The coroutine with which a submitted control holds its pressed look for
// one fade of unscaled time and then fades back to the state it is in.
using System;
using System.Collections;

namespace QortaEngine.UI
{
    // What the routine needs of its control.
    public interface ISubmitFadeOwner
    {
        // The fade of the control's colour block, in seconds.
        float fadeDuration { get; }
        // The state the control is in now, presented again at the end.
        int currentState { get; }
        void PresentState(int state, bool instant);
    }

    public sealed class SubmitFadeRoutine : IEnumerator, IDisposable
    {
        readonly ISubmitFadeOwner m_Owner;
        object m_Current;
        int m_State;
        float m_FadeTime;
        float m_Elapsed;

        public SubmitFadeRoutine(ISubmitFadeOwner owner) { m_Owner = owner; }

        public object Current { get { return m_Current; } }

        public bool MoveNext()
        {
            if (m_State == 0)
            {
                m_FadeTime = m_Owner.fadeDuration;
                m_Elapsed = 0f;
            }
            else if (m_State != 1)
                return false;
            // A NaN fade time compares false: the state is presented at once.
            if (m_Elapsed < m_FadeTime)
            {
                m_Elapsed += Time.unscaledDeltaTime;
                m_Current = null;
                m_State = 1;
                return true;
            }
            m_State = -1;
            m_Owner.PresentState(m_Owner.currentState, false);
            return false;
        }

        public void Reset() { throw new NotSupportedException(); }

        public void Dispose() { m_State = -1; }
    }
}
