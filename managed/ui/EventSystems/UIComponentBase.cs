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

        // Overrides may only add conditions. Enabled, joined and on an object
        // active in its hierarchy, asked of the engine in one call: raycasters
        // and modules are asked every pointer of every frame.
        public virtual bool IsActive() { return enabledJoinedAndActive; }

        protected virtual void OnRectTransformDimensionsChange() {}
        protected virtual void OnBeforeTransformParentChanged() {}
        protected virtual void OnTransformParentChanged() {}
        protected virtual void OnDidApplyAnimationProperties() {}
        protected virtual void OnCanvasGroupChanged() {}

        // The managed wrapper outlives the engine object; engine equality sees through it.
        public bool HasBeenDestroyed() { return this == null; }
    }
}
