// State that immediate-mode GUI controls keep between frames, one object per
// control id. A control asks for its state with the type it expects; a stale
// object of another type (the id now belongs to a different control) is
// replaced by a fresh one.
using System;
using System.Collections.Generic;

namespace QortaEngine
{
    internal static class GuiStateObjectCache
    {
        static Dictionary<int, object> s_StateCache = new Dictionary<int, object>();

        public static object GetStateObject(Type type, int controlID)
        {
            object state;
            if (!s_StateCache.TryGetValue(controlID, out state) || state.GetType() != type)
            {
                state = Activator.CreateInstance(type);
                s_StateCache[controlID] = state;
            }
            return state;
        }

        // Null for an id without state: the GUI asks before any control of
        // that id has drawn, and treats null as "no state yet".
        public static object QueryStateObject(Type type, int controlID)
        {
            object state;
            if (!s_StateCache.TryGetValue(controlID, out state))
                return null;
            return type.IsInstanceOfType(state) ? state : null;
        }
    }
}
