// A surface that the example drop spawner places its prefab copies on.
using QortaEngine;

public class UiDropSurface : MonoBehaviour
{
    public bool alignToSurface = false;
}
