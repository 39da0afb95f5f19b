// The live raycasters: each one is listed while it is enabled on an active object.
using System.Collections.Generic;

namespace QortaEngine.EventSystems
{
    public static class RaycasterRegistry
    {
        static readonly List<RaycasterBase> s_Raycasters = new List<RaycasterBase>();

        public static void Register(RaycasterBase raycaster)
        {
            if (!s_Raycasters.Contains(raycaster))
                s_Raycasters.Add(raycaster);
        }

        public static void Unregister(RaycasterBase raycaster) { s_Raycasters.Remove(raycaster); }

        // The list itself: callers walk it in place.
        public static List<RaycasterBase> all { get { return s_Raycasters; } }
    }
}
