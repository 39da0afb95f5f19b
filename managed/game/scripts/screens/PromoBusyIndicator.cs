// Set while a promotion card waits for its icon; the scene's spinner reads it.
using QortaEngine;

public class PromoBusyIndicator : MonoBehaviour
{
    public bool busy;
}
