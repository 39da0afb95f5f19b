// Carried by every copy a prefab pool makes: sends its game object back.
using QortaEngine;

namespace QorExtensions
{
    public class PoolMember : MonoBehaviour
    {
        public PrefabPool pool;

        public void ReturnToPool() { pool.Release(gameObject); }
    }
}
