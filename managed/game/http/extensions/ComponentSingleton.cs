// The one game object carrying a script component of type T: a scene object
// named "_" + the type's full name is taken when there is one, else a new
// object is made (named without the prefix, so a lost instance makes another).
using QortaEngine;

namespace QorExtensions
{
    public static class ComponentSingleton<T> where T : MonoBehaviour
    {
        const string kScenePrefix = "_";

        static T instance;

        public static T Instance
        {
            get
            {
                if (instance != (Object)null)
                    return instance;
                string typeName = typeof(T).ToString();
                GameObject holder = GameObject.Find(kScenePrefix + typeName);
                if (holder == null)
                    holder = new GameObject(typeName, typeof(T));
                instance = holder.GetComponent<T>();
                return instance;
            }
        }
    }
}
