// The on/off control: a click or a submit flips it, its mark fades in or out,
// and its event hears the new state. A set keeps at most one member on.
using System;
using QortaEngine.Events;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public enum ToggleFade
    {
        NoFade = 0,
        FadeMark = 1
    }

    [Serializable]
    public class ToggleChangedEvent : EventsOneArg<bool>
    {
        public ToggleChangedEvent() {}
    }

    public class Toggle : SelectableControl, IPointerClickHandler, ISubmitHandler, ICanvasElement
    {
        const float kMarkFadeSeconds = 0.1f;

        [SerializeField] Graphic m_Mark;
        [SerializeField] ToggleSet m_Set;
        [SerializeField] ToggleChangedEvent m_OnChanged = new ToggleChangedEvent();
        [SerializeField] ToggleFade m_Fade = ToggleFade.FadeMark;
        [SerializeField] bool m_On;

        protected Toggle() {}

        public Graphic mark { get { return m_Mark; } set { m_Mark = value; } }
        public ToggleFade fade { get { return m_Fade; } set { m_Fade = value; } }
        public ToggleChangedEvent onChanged { get { return m_OnChanged; } set { m_OnChanged = value; } }

        public ToggleSet toggleSet
        {
            get { return m_Set; }
            set
            {
                ChangeSet(value, true);
                ShowMark(true);
            }
        }

        public bool switchedOn
        {
            get { return m_On; }
            set { SwitchTo(value, true); }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            ChangeSet(m_Set, false);
            ShowMark(true);
        }

        protected override void OnDisable()
        {
            ChangeSet(null, false);
            base.OnDisable();
        }

        protected override void Start() { ShowMark(true); }

        public void ChangeSet(ToggleSet newSet, bool store)
        {
            ToggleSet previous = m_Set;
            if (m_Set != null)
                m_Set.RemoveMember(this);
            if (store)
                m_Set = newSet;
            if (m_Set != null && IsActive())
                m_Set.AddMember(this);
            if (newSet != null && newSet != previous && m_On && IsActive())
                m_Set.MemberSwitchedOn(this);
        }

        // Switching off the only member on, in a set that keeps one on, turns
        // it straight back on: the listeners then hear true.
        public void SwitchTo(bool value, bool notify)
        {
            if (m_On == value)
                return;
            m_On = value;
            if (m_Set != null && IsActive())
            {
                if (m_On || (!m_Set.AnyOn() && !m_Set.allowAllOff))
                {
                    m_On = true;
                    m_Set.MemberSwitchedOn(this);
                }
            }
            ShowMark(m_Fade == ToggleFade.NoFade);
            if (notify)
                m_OnChanged.Invoke(m_On);
        }

        public void ShowMark(bool instant)
        {
            if (m_Mark == null)
                return;
            m_Mark.FadeAlpha(m_On ? 1f : 0f, instant ? 0f : kMarkFadeSeconds, true);
        }

        void Flip()
        {
            if (!IsActive() || !AcceptsInput())
                return;
            switchedOn = !m_On;
        }

        public virtual void HandlePointerClick(PointerEventData eventData)
        {
            if (eventData.pressedButton != PointerButton.PrimaryButton)
                return;
            Flip();
        }

        public virtual void HandleSubmit(BaseEventData eventData) { Flip(); }

        public virtual void RebuildForStage(RebuildStage stage) {}

        public bool IsElementDestroyed() { return HasBeenDestroyed(); }
    }
}
