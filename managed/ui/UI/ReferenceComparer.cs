// Identity for engine objects used as keys: the engine's equality would ask
// whether each object is still alive on every lookup.
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine.UI
{
    internal sealed class ReferenceComparer<T> : IEqualityComparer<T> where T : class
    {
        internal static readonly ReferenceComparer<T> instance = new ReferenceComparer<T>();

        public bool Equals(T x, T y) { return ReferenceEquals(x, y); }
        public int GetHashCode(T obj) { return RuntimeHelpers.GetHashCode(obj); }
    }
}
