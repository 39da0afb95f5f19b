// The base of every UI component on a game object. The engine calls its
// messages by name, so each one is a virtual here that subclasses override;
// IsActive is the one test of whether a component takes part in the frame.
namespace QortaEngine.EventSystems
{
    public abstract class UIComponentBase : MonoBehaviour
    {
        protected UIComponentBase() {}

        protected virtual void Awake() {}
        protected virtual void OnEnable() {}
        protected virtual void Start() {}
        protected virtual void OnDisable() {}
        protected virtual void OnDestroy() {}

        // A component never changes its game object; the wrapper is asked for
        // once instead of on every raycast of every pointer.
        GameObject m_OwnGameObject;

        // Overrides may only add conditions.
        public virtual bool IsActive()
        {
            if (!enabled || !isActiveAndEnabled)
                return false;
            if ((object)m_OwnGameObject == null)
                m_OwnGameObject = gameObject;
            return m_OwnGameObject.activeInHierarchy;
        }

        protected virtual void OnRectTransformDimensionsChange() {}
        protected virtual void OnBeforeTransformParentChanged() {}
        protected virtual void OnTransformParentChanged() {}
        protected virtual void OnDidApplyAnimationProperties() {}
        protected virtual void OnCanvasGroupChanged() {}

        // The managed wrapper outlives the engine object; engine equality sees through it.
        public bool HasBeenDestroyed() { return this == null; }
    }
}
