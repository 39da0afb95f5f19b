// An engine object that scripts define and that lives outside any scene.
namespace QortaEngine
{
    public class ScriptableObject : Object {}
}
