// Holds two lists of 2D points for the scene that contains it; scenes fill
// them through the stored script fields and nothing reads them. Its own
// assembly, as the game's one script of its second scripting language was.
using System.Collections.Generic;
using QortaEngine;

public class PointListHolder : MonoBehaviour
{
    public List<Vector2> points1;
    public List<Vector2> points2;

    public PointListHolder()
    {
        points1 = new List<Vector2>();
        points2 = new List<Vector2>();
    }

    public virtual void Main() {}
}
