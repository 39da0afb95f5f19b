// A raycaster answers which objects lie under a pointer, appending them to a
// shared list that the event system sorts; it is registered while enabled.
using System.Collections.Generic;

namespace QortaEngine.EventSystems
{
    public abstract class RaycasterBase : UIComponentBase
    {
        public abstract void CastRay(PointerEventData eventData, List<RaycastResult> results);
        public abstract Camera viewCamera { get; }
        public virtual int LegacyPriority { get { return 0; } }
        public virtual int SortPriority { get { return int.MinValue; } }
        public virtual int RenderPriority { get { return int.MinValue; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            RaycasterRegistry.Register(this);
        }

        protected override void OnDisable()
        {
            RaycasterRegistry.Unregister(this);
            base.OnDisable();
        }
    }
}
