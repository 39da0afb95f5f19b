// The base of every interactive control: its interaction state from pointer,
// selection and enabled information, shown by a tint, a sprite swap or an
// animator trigger, and directional navigation to its neighbours, named or
// found by a search over every live control.
using System;
using System.Collections.Generic;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public enum TransitionKind
    {
        NoTransition = 0,
        TintColor = 1,
        SwapSprite = 2,
        AnimatorTrigger = 3
    }

    public enum InteractionState
    {
        Idle = 0,
        Hovered = 1,
        Held = 2,
        Unavailable = 3
    }

    // The sprites of the swap transition; the idle state shows the base sprite.
    [Serializable]
    public struct StateSprites
    {
        [SerializeField] Sprite m_HoveredSprite;
        [SerializeField] Sprite m_HeldSprite;
        [SerializeField] Sprite m_UnavailableSprite;

        public Sprite hoveredSprite { get { return m_HoveredSprite; } set { m_HoveredSprite = value; } }
        public Sprite heldSprite { get { return m_HeldSprite; } set { m_HeldSprite = value; } }
        public Sprite unavailableSprite { get { return m_UnavailableSprite; } set { m_UnavailableSprite = value; } }
    }

    public class SelectableControl : UIComponentBase, IMoveHandler, IPointerDownHandler, IPointerUpHandler,
                                     IPointerEnterHandler, IPointerExitHandler, ISelectHandler, IDeselectHandler
    {
        static readonly List<SelectableControl> s_LiveControls = new List<SelectableControl>();

        [SerializeField] SelectableNavigation m_NavigationRule = SelectableNavigation.SelectableNavigationDefault;
        [SerializeField] StateSprites m_StateSprites;
        [SerializeField] StateTriggerNames m_TriggerNames = new StateTriggerNames();
        [SerializeField] Graphic m_Visual;
        readonly List<CanvasGroup> m_GroupScratch = new List<CanvasGroup>();
        [SerializeField] TransitionKind m_TransitionKind = TransitionKind.TintColor;
        [SerializeField] ColorBlock m_StateColors = ColorBlock.defaultBlock;
        [SerializeField] bool m_InputEnabled = true;
        bool m_GroupsAllowInput = true;
        InteractionState m_CurrentState = InteractionState.Idle;
        bool m_PointerInside;
        bool m_PointerHeld;
        bool m_HasFocus;

        protected SelectableControl() {}

        public static List<SelectableControl> liveControls { get { return s_LiveControls; } }

        public SelectableNavigation navigationRule
        {
            get { return m_NavigationRule; }
            set { if (PropertyChange.ChangeValue(ref m_NavigationRule, value)) RefreshAfterChange(); }
        }

        public TransitionKind transitionKind
        {
            get { return m_TransitionKind; }
            set { if (PropertyChange.ChangeValue(ref m_TransitionKind, value)) RefreshAfterChange(); }
        }

        public ColorBlock stateColors
        {
            get { return m_StateColors; }
            set { if (PropertyChange.ChangeValue(ref m_StateColors, value)) RefreshAfterChange(); }
        }

        public StateSprites stateSprites
        {
            get { return m_StateSprites; }
            set { if (PropertyChange.ChangeValue(ref m_StateSprites, value)) RefreshAfterChange(); }
        }

        public StateTriggerNames triggerNames
        {
            get { return m_TriggerNames; }
            set { if (PropertyChange.ChangeReference(ref m_TriggerNames, value)) RefreshAfterChange(); }
        }

        public Graphic visual
        {
            get { return m_Visual; }
            set { if (PropertyChange.ChangeReference(ref m_Visual, value)) RefreshAfterChange(); }
        }

        public bool inputEnabled
        {
            get { return m_InputEnabled; }
            set { if (PropertyChange.ChangeValue(ref m_InputEnabled, value)) RefreshAfterChange(); }
        }

        public SpriteImage visualAsSprite
        {
            get { return m_Visual as SpriteImage; }
            set { m_Visual = value; }
        }

        public bool pointerInside { get { return m_PointerInside; } set { m_PointerInside = value; } }
        public bool pointerHeld { get { return m_PointerHeld; } set { m_PointerHeld = value; } }
        public bool hasFocus { get { return m_HasFocus; } set { m_HasFocus = value; } }
        public InteractionState currentState { get { return m_CurrentState; } }

        public virtual bool AcceptsInput() { return m_GroupsAllowInput && m_InputEnabled; }

        protected override void Awake()
        {
            if (m_Visual == null)
                m_Visual = FindComponentTyped<Graphic>();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            s_LiveControls.Add(this);
            m_CurrentState = m_HasFocus ? InteractionState.Hovered : InteractionState.Idle;
            PresentCurrentState(true);
        }

        protected override void OnDisable()
        {
            s_LiveControls.Remove(this);
            ResetVisualsNow();
            base.OnDisable();
        }

        protected override void OnDidApplyAnimationProperties() { RefreshAfterChange(); }

        // The nearest groups decide, up to the first that ignores its parents.
        protected override void OnCanvasGroupChanged()
        {
            bool allowed = true;
            for (Transform t = transform; t != null; t = t.parent)
            {
                t.CollectComponentsTypedIntoList<CanvasGroup>(m_GroupScratch);
                bool stop = false;
                for (int i = 0; i < m_GroupScratch.Count; ++i)
                {
                    if (!m_GroupScratch[i].interactable)
                    {
                        allowed = false;
                        stop = true;
                    }
                    if (m_GroupScratch[i].ignoreParentGroups)
                        stop = true;
                }
                if (stop)
                    break;
            }
            m_GroupScratch.Clear();
            if (allowed != m_GroupsAllowInput)
            {
                m_GroupsAllowInput = allowed;
                RefreshAfterChange();
            }
        }

        public virtual void TakeFocus()
        {
            UIEventSystem system = UIEventSystem.activeSystem;
            if (system == null || system.selectionInProgress)
                return;
            system.SetSelection(gameObject);
        }

        // State evaluation.

        protected bool IsHeldDown() { return IsActive() && m_PointerInside && m_PointerHeld; }

        protected bool IsHeldDown(BaseEventData eventData) { return IsHeldDown(); }

        protected bool LooksHovered(BaseEventData eventData)
        {
            if (!IsActive() || IsHeldDown())
                return false;
            bool hovered = m_HasFocus;
            PointerEventData pointer = eventData as PointerEventData;
            if (pointer != null)
            {
                GameObject press = pointer.pressTarget;
                hovered |= m_PointerHeld && !m_PointerInside && press == gameObject;
                hovered |= !m_PointerHeld && m_PointerInside && press == gameObject;
                hovered |= !m_PointerHeld && m_PointerInside && press == null;
            }
            else
                hovered |= m_PointerInside;
            return hovered;
        }

        protected void RecomputeState(BaseEventData eventData)
        {
            if (IsHeldDown())
                m_CurrentState = InteractionState.Held;
            else if (LooksHovered(eventData))
                m_CurrentState = InteractionState.Hovered;
            else
                m_CurrentState = InteractionState.Idle;
        }

        protected void Reevaluate(BaseEventData eventData)
        {
            if (!IsActive())
                return;
            RecomputeState(eventData);
            PresentCurrentState(false);
        }

        // Unavailable is never stored: it is derived when shown.
        protected void PresentCurrentState(bool instant)
        {
            InteractionState state = m_CurrentState;
            if (IsActive() && !AcceptsInput())
                state = InteractionState.Unavailable;
            PresentState(state, instant);
        }

        // A property change shows the stored state again without recomputing it.
        protected void RefreshAfterChange() { PresentCurrentState(false); }

        public virtual void PresentState(InteractionState state, bool instant)
        {
            Color tint;
            Sprite sprite;
            string trigger;
            switch (state)
            {
                case InteractionState.Idle:
                    tint = m_StateColors.idleColor; sprite = null; trigger = m_TriggerNames.idleTrigger; break;
                case InteractionState.Hovered:
                    tint = m_StateColors.hoveredColor; sprite = m_StateSprites.hoveredSprite; trigger = m_TriggerNames.hoveredTrigger; break;
                case InteractionState.Held:
                    tint = m_StateColors.heldColor; sprite = m_StateSprites.heldSprite; trigger = m_TriggerNames.heldTrigger; break;
                case InteractionState.Unavailable:
                    tint = m_StateColors.unavailableColor; sprite = m_StateSprites.unavailableSprite; trigger = m_TriggerNames.unavailableTrigger; break;
                default:
                    tint = new Color(0f, 0f, 0f, 1f); sprite = null; trigger = string.Empty; break;
            }
            if (!gameObject.activeInHierarchy)
                return;
            switch (m_TransitionKind)
            {
                case TransitionKind.TintColor:
                    FadeVisualColor(tint * m_StateColors.tintMultiplier, instant);
                    break;
                case TransitionKind.SwapSprite:
                    ShowSprite(sprite);
                    break;
                case TransitionKind.AnimatorTrigger:
                    PlayTrigger(trigger);
                    break;
            }
        }

        // The idle look at once; the stored state stays for the next enable.
        public virtual void ResetVisualsNow()
        {
            string idleTrigger = m_TriggerNames.idleTrigger;
            m_PointerInside = false;
            m_PointerHeld = false;
            m_HasFocus = false;
            switch (m_TransitionKind)
            {
                case TransitionKind.TintColor:
                    FadeVisualColor(Color.white, true);
                    break;
                case TransitionKind.SwapSprite:
                    ShowSprite(null);
                    break;
                case TransitionKind.AnimatorTrigger:
                    PlayTrigger(idleTrigger);
                    break;
            }
        }

        void FadeVisualColor(Color color, bool instant)
        {
            if (m_Visual == null)
                return;
            m_Visual.FadeColor(color, instant ? 0f : m_StateColors.fadeSeconds, true, true);
        }

        void ShowSprite(Sprite sprite)
        {
            SpriteImage image = visualAsSprite;
            if (image == null)
                return;
            image.swapSprite = sprite;
        }

        // The game object's animator, or null.
        public Animator stateAnimator { get { return FindComponentTyped<Animator>(); } }

        // Only a live animator with a controller hears it: the four state
        // triggers are reset first, so that only the new state's one is set.
        void PlayTrigger(string trigger)
        {
            Animator animator = stateAnimator;
            if (animator == null || !animator.enabled || !animator.isActiveAndEnabled ||
                animator.runtimeAnimatorController == null || string.IsNullOrEmpty(trigger))
                return;
            animator.ResetTriggerByName(m_TriggerNames.idleTrigger);
            animator.ResetTriggerByName(m_TriggerNames.heldTrigger);
            animator.ResetTriggerByName(m_TriggerNames.hoveredTrigger);
            animator.ResetTriggerByName(m_TriggerNames.unavailableTrigger);
            animator.SetTriggerByName(trigger);
        }

        // Directional neighbours.

        public virtual SelectableControl NeighbourLeft() { return Neighbour(m_NavigationRule.neighbourLeft, 1, new Vector3(-1f, 0f, 0f)); }
        public virtual SelectableControl NeighbourRight() { return Neighbour(m_NavigationRule.neighbourRight, 1, new Vector3(1f, 0f, 0f)); }
        public virtual SelectableControl NeighbourUp() { return Neighbour(m_NavigationRule.neighbourUp, 2, new Vector3(0f, 1f, 0f)); }
        public virtual SelectableControl NeighbourDown() { return Neighbour(m_NavigationRule.neighbourDown, 2, new Vector3(0f, -1f, 0f)); }

        SelectableControl Neighbour(SelectableControl named, int axisBit, Vector3 localDirection)
        {
            SelectableNavigationMode mode = m_NavigationRule.mode;
            if (mode == SelectableNavigationMode.ExplicitNeighbours)
                return named;
            if (((int)mode & axisBit) != 0)
                return FindInDirection(transform.rotation * localDirection);
            return null;
        }

        // The score is the cosine over the distance: near and well aligned wins;
        // ties keep the control enabled first.
        public SelectableControl FindInDirection(Vector3 direction)
        {
            Vector3 d = direction.normalizedCopy;
            Vector3 local = Quaternion.Inverse(transform.rotation) * d;
            Vector3 origin = transform.LocalPointToWorld(RectEdgePoint(transform as RectTransform, new Vector2(local.x, local.y)));
            SelectableControl best = null;
            float bestScore = float.NegativeInfinity;
            for (int i = 0; i < s_LiveControls.Count; ++i)
            {
                SelectableControl candidate = s_LiveControls[i];
                if (candidate == this || candidate == null)
                    continue;
                if (!candidate.AcceptsInput() || candidate.m_NavigationRule.mode == SelectableNavigationMode.NoNavigation)
                    continue;
                RectTransform rect = candidate.transform as RectTransform;
                Vector3 centre = Vector3.zero;
                if (rect != null)
                {
                    Vector2 c = rect.rect.center;
                    centre = new Vector3(c.x, c.y, 0f);
                }
                Vector3 v = candidate.transform.LocalPointToWorld(centre) - origin;
                float dot = Vector3.Dot(d, v);
                if (!(dot > 0f))
                    continue;
                float score = dot / v.lengthSquared;
                if (score > bestScore)
                {
                    bestScore = score;
                    best = candidate;
                }
            }
            return best;
        }

        // The point on the rectangle's edge in the direction, the larger component made +-1.
        public static Vector3 RectEdgePoint(RectTransform rect, Vector2 d)
        {
            if (rect == null)
                return Vector3.zero;
            if (d != Vector2.zero)
                d = d / Mathf.MaxFloat(Mathf.Abs(d.x), Mathf.Abs(d.y));
            Rect r = rect.rect;
            Vector2 c = r.center;
            return new Vector3(c.x + r.width * d.x * 0.5f, c.y + r.height * d.y * 0.5f, 0f);
        }

        protected void FocusTarget(BaseEventData eventData, SelectableControl target)
        {
            if (target != null && target.IsActive())
                eventData.selection = target.gameObject;
        }

        // Event handlers.

        public virtual void HandleMove(MoveEventData eventData)
        {
            switch (eventData.direction)
            {
                case NavigationMoveDirection.MoveLeft: FocusTarget(eventData, NeighbourLeft()); break;
                case NavigationMoveDirection.MoveUp: FocusTarget(eventData, NeighbourUp()); break;
                case NavigationMoveDirection.MoveRight: FocusTarget(eventData, NeighbourRight()); break;
                case NavigationMoveDirection.MoveDown: FocusTarget(eventData, NeighbourDown()); break;
            }
        }

        public virtual void HandlePointerDown(PointerEventData eventData)
        {
            if (eventData.pressedButton != PointerButton.PrimaryButton)
                return;
            // Pointer events come from an active system; a call without one only changes the look.
            UIEventSystem system = UIEventSystem.activeSystem;
            if (AcceptsInput() && m_NavigationRule.mode != SelectableNavigationMode.NoNavigation && system != null)
                system.SetSelection(gameObject, eventData);
            // A selection listener may have destroyed the control.
            if (HasBeenDestroyed())
                return;
            m_PointerHeld = true;
            Reevaluate(eventData);
        }

        public virtual void HandlePointerUp(PointerEventData eventData)
        {
            if (eventData.pressedButton != PointerButton.PrimaryButton)
                return;
            m_PointerHeld = false;
            Reevaluate(eventData);
        }

        public virtual void HandlePointerEnter(PointerEventData eventData)
        {
            m_PointerInside = true;
            Reevaluate(eventData);
        }

        public virtual void HandlePointerExit(PointerEventData eventData)
        {
            m_PointerInside = false;
            Reevaluate(eventData);
        }

        public virtual void HandleSelect(BaseEventData eventData)
        {
            m_HasFocus = true;
            Reevaluate(eventData);
        }

        public virtual void HandleDeselect(BaseEventData eventData)
        {
            m_HasFocus = false;
            Reevaluate(eventData);
        }
    }
}
