// Stand-in for the story viewer until its own branch lands.
using QortaEngine;

public class StoryController : MonoBehaviour
{
    public static StoryController Instance { get { return null; } }

    public bool IsIdle() { return false; }
}
