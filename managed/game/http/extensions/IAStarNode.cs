// A node of game code's graph for the A* search: its neighbours and the cost
// of one step to each.
using System.Collections.Generic;

public interface IAStarNode
{
    IEnumerable<IAStarNode> Neighbours { get; }
    float CostTo(IAStarNode other);
}
