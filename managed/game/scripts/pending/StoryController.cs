// Placeholder until the story viewer lands: its type, and the prefix of its
// seen-flag preferences (followed by the story id), which the game director reads.
using QortaEngine;

public class StoryController : MonoBehaviour
{
    public const string SeenKeyPrefix = "StorySeen";
}
