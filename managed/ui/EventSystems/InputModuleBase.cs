// The base of the input modules: attaches a module to the event system on
// its game object, offers the activation protocol that system drives every
// frame, keeps the module's reusable records and shares the move and hover
// helpers.
using System.Collections.Generic;

namespace QortaEngine.EventSystems
{
    public abstract class InputModuleBase : UIComponentBase
    {
        protected List<RaycastResult> m_RaycastScratch = new List<RaycastResult>();
        MoveEventData m_MoveData;
        UIEventSystem m_System;
        BaseEventData m_BaseData;

        public UIEventSystem system { get { return m_System; } }

        public abstract void ProcessFrame();

        protected virtual MoveEventData AcquireMoveEventData(float x, float y, float deadZone)
        {
            if (m_MoveData == null)
                m_MoveData = new MoveEventData(m_System);
            m_MoveData.ClearConsumed();
            m_MoveData.rawMove = new Vector2(x, y);
            m_MoveData.direction = ClassifyMove(x, y, deadZone);
            return m_MoveData;
        }

        protected virtual BaseEventData AcquireBaseEventData()
        {
            if (m_BaseData == null)
                m_BaseData = new BaseEventData(m_System);
            m_BaseData.ClearConsumed();
            return m_BaseData;
        }

        public virtual bool IsPointerOverObject(int pointerKey) { return false; }

        public virtual bool WantsActivation() { return enabled && gameObject.activeInHierarchy; }

        public virtual void OnModuleDeactivated() {}
        public virtual void OnModuleActivated() {}
        public virtual void TickModule() {}
        public virtual bool IsSupportedHere() { return true; }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_System = FindComponentTyped<UIEventSystem>();
            if (m_System)
                m_System.RefreshModules();
        }

        protected override void OnDisable()
        {
            if (m_System)
                m_System.RefreshModules();
            base.OnDisable();
        }

        public static RaycastResult FirstHit(List<RaycastResult> results)
        {
            for (int i = 0; i < results.Count; ++i)
                if (results[i].hitObject != null)
                    return results[i];
            return new RaycastResult();
        }

        public static NavigationMoveDirection ClassifyMove(float x, float y) { return ClassifyMove(x, y, 0.6f); }

        // Equal magnitudes take the vertical branch.
        public static NavigationMoveDirection ClassifyMove(float x, float y, float deadZone)
        {
            if (new Vector2(x, y).lengthSquared < deadZone * deadZone)
                return NavigationMoveDirection.MoveNone;
            if (Mathf.Abs(x) > Mathf.Abs(y))
                return x > 0f ? NavigationMoveDirection.MoveRight : NavigationMoveDirection.MoveLeft;
            return y > 0f ? NavigationMoveDirection.MoveUp : NavigationMoveDirection.MoveDown;
        }

        public static GameObject CommonAncestor(GameObject a, GameObject b)
        {
            if (a == null || b == null)
                return null;
            for (Transform t1 = a.transform; t1 != null; t1 = t1.parent)
                for (Transform t2 = b.transform; t2 != null; t2 = t2.parent)
                    if (t1 == t2)
                        return t1.gameObject;
            return null;
        }

        // Exit runs up from the old target and enter up from the new one; both
        // stop below their common ancestor, which hears neither.
        protected void UpdateHover(PointerEventData pointerData, GameObject newTarget)
        {
            if (newTarget == pointerData.hoverTarget)
                return;
            GameObject root = CommonAncestor(pointerData.hoverTarget, newTarget);
            // Each step's parent is read before its handlers run: a handler
            // that destroys its own object must not end the walk with an error.
            Transform rootTransform = root != null ? root.transform : null;
            if (pointerData.hoverTarget != null)
            {
                Transform t = pointerData.hoverTarget.transform;
                while (t != null && !ReferenceEquals(t, rootTransform))
                {
                    Transform next = t.parent;
                    EventExecutor.Execute(t.gameObject, pointerData, EventExecutor.pointerExitCall);
                    t = next;
                }
            }
            if (newTarget != null)
            {
                Transform t = newTarget.transform;
                while (t != null && !ReferenceEquals(t, rootTransform))
                {
                    Transform next = t.parent;
                    EventExecutor.Execute(t.gameObject, pointerData, EventExecutor.pointerEnterCall);
                    t = next;
                }
            }
            pointerData.hoverTarget = newTarget;
        }
    }
}
