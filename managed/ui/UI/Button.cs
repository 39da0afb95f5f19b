// The push button: it raises its click event on a primary click or a submit;
// a submit also holds the pressed look for one fade and then fades back.
using System;
using System.Collections;
using QortaEngine.Events;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    [Serializable]
    public class ButtonClickEvent : EventsNoArg
    {
        public ButtonClickEvent() {}
    }

    public class Button : SelectableControl, IPointerClickHandler, ISubmitHandler, ISubmitFadeOwner
    {
        [SerializeField] ButtonClickEvent m_OnClick = new ButtonClickEvent();

        protected Button() {}

        public ButtonClickEvent onClick { get { return m_OnClick; } set { m_OnClick = value; } }

        void Press()
        {
            if (!IsActive() || !AcceptsInput())
                return;
            m_OnClick.Invoke();
        }

        public virtual void HandlePointerClick(PointerEventData eventData)
        {
            if (eventData.pressedButton != PointerButton.PrimaryButton)
                return;
            Press();
        }

        // A listener may disable or destroy the button: it is asked again before the held look.
        public virtual void HandleSubmit(BaseEventData eventData)
        {
            Press();
            if (HasBeenDestroyed() || !IsActive() || !AcceptsInput())
                return;
            PresentState(InteractionState.Held, false);
            RunCoroutine(MakeSubmitFade());
        }

        public IEnumerator MakeSubmitFade() { return new SubmitFadeRoutine(this); }

        float ISubmitFadeOwner.fadeDuration { get { return stateColors.fadeSeconds; } }
        int ISubmitFadeOwner.currentState { get { return (int)currentState; } }
        void ISubmitFadeOwner.PresentState(int state, bool instant) { PresentState((InteractionState)state, instant); }
    }
}
