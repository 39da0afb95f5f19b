// Tweens: a value that applies a progress fraction, run one at a time per
// driver as a coroutine on a host behaviour. Graphics cross-fade their
// colour through a driver of colour tweens.
using System;
using System.Collections;
using QortaEngine.Events;

namespace QortaEngine.UI
{
    public interface IProgressTween
    {
        void ApplyProgress(float fraction);
        bool ignoresTimeScale { get; }
        float durationSeconds { get; }
        bool hasTarget { get; }
    }

    [Serializable]
    public class ColorTweenEvent : EventsOneArg<Color>
    {
        public ColorTweenEvent() {}
    }

    public struct ColorTweenValue : IProgressTween
    {
        public const int kAllChannels = 0, kColorOnly = 1, kAlphaOnly = 2;

        ColorTweenEvent m_Changed;
        Color m_StartColor;
        Color m_TargetColor;
        int m_Channels;
        float m_DurationSeconds;
        bool m_IgnoresTimeScale;

        public Color startColor { get { return m_StartColor; } set { m_StartColor = value; } }
        public Color targetColor { get { return m_TargetColor; } set { m_TargetColor = value; } }
        public int channels { get { return m_Channels; } set { m_Channels = value; } }
        public float durationSeconds { get { return m_DurationSeconds; } set { m_DurationSeconds = value; } }
        public bool ignoresTimeScale { get { return m_IgnoresTimeScale; } set { m_IgnoresTimeScale = value; } }
        public bool hasTarget { get { return m_Changed != null; } }

        public void AddChangeListener(EventAction<Color> callback)
        {
            if (m_Changed == null)
                m_Changed = new ColorTweenEvent();
            m_Changed.AddListener(callback);
        }

        public void ApplyProgress(float fraction)
        {
            if (!hasTarget)
                return;
            Color c = Color.Lerp(m_StartColor, m_TargetColor, fraction);
            if (m_Channels == kAlphaOnly)
            {
                c.r = m_StartColor.r;
                c.g = m_StartColor.g;
                c.b = m_StartColor.b;
            }
            else if (m_Channels == kColorOnly)
                c.a = m_StartColor.a;
            m_Changed.Invoke(c);
        }
    }

    // One intermediate state a frame, then the end state once more.
    public sealed class TweenRoutine<T> : IEnumerator, IDisposable where T : struct, IProgressTween
    {
        object m_Current;
        T m_Value;
        float m_Elapsed;
        float m_LastFraction;
        int m_State;

        public TweenRoutine(T value) { m_Value = value; }

        public object Current { get { return m_Current; } }

        public bool MoveNext()
        {
            if (m_State == 0)
            {
                if (!m_Value.hasTarget)
                {
                    m_State = -1;
                    return false;
                }
                m_Elapsed = 0f;
            }
            else if (m_State != 1)
                return false;
            // A NaN duration compares false: the end state comes at once.
            if (m_Elapsed < m_Value.durationSeconds)
            {
                m_Elapsed += m_Value.ignoresTimeScale ? Time.unscaledDeltaTime : Time.deltaTime;
                m_LastFraction = Mathf.ClampZeroOne(m_Elapsed / m_Value.durationSeconds);
                m_Value.ApplyProgress(m_LastFraction);
                m_Current = null;
                m_State = 1;
                return true;
            }
            m_Value.ApplyProgress(1f);
            m_State = -1;
            return false;
        }

        public void Reset() { throw new NotSupportedException(); }

        public void Dispose() { m_State = -1; }
    }

    public class TweenDriver<T> where T : struct, IProgressTween
    {
        MonoBehaviour m_Host;
        IEnumerator m_Running;

        public void Attach(MonoBehaviour host) { m_Host = host; }

        public static TweenRoutine<T> MakeRoutine(T value) { return new TweenRoutine<T>(value); }

        // A new tween stops the running one without its end state.
        public void Run(T value)
        {
            if (m_Host == null)
            {
                Debug.LogLevel1("A tween has no live host behaviour to run on");
                return;
            }
            if (m_Running != null)
            {
                m_Host.StopCoroutineByEnumerator(m_Running);
                m_Running = null;
            }
            if (!m_Host.gameObject.activeInHierarchy)
            {
                value.ApplyProgress(1f);
                return;
            }
            m_Running = MakeRoutine(value);
            m_Host.RunCoroutine(m_Running);
        }
    }
}
