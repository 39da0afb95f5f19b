// Shortest routes over game code's own graph nodes. Built once over all nodes;
// each search resets the bookkeeping of those nodes. Candidates are ordered by
// the cost so far alone (the nodes offer no estimate of the rest), in a plain
// list sorted before every expansion; equal costs keep their insertion order.
using System.Collections.Generic;

namespace QorExtensions
{
    public class AStar
    {
        readonly IAStarNode[] nodes;
        readonly Dictionary<IAStarNode, float> costSoFar;
        readonly Dictionary<IAStarNode, IAStarNode> cameFrom;
        readonly Dictionary<IAStarNode, bool> onPath;
        readonly List<IAStarNode> openList;
        readonly List<IAStarNode> closedList;
        readonly List<IAStarNode> path;

        public AStar(IEnumerable<IAStarNode> nodes)
        {
            this.nodes = new List<IAStarNode>(nodes).ToArray();
            int count = this.nodes.Length;
            costSoFar = new Dictionary<IAStarNode, float>(count);
            cameFrom = new Dictionary<IAStarNode, IAStarNode>(count);
            onPath = new Dictionary<IAStarNode, bool>(count);
            openList = new List<IAStarNode>(count);
            closedList = new List<IAStarNode>(count);
            path = new List<IAStarNode>();
        }

        // True for the nodes of the last route found.
        public bool IsOnPath(IAStarNode node)
        {
            bool value;
            return onPath.TryGetValue(node, out value) && value;
        }

        public int CompareCostSoFar(IAStarNode a, IAStarNode b) { return costSoFar[a].CompareTo(costSoFar[b]); }

        // The route from start to goal in travel order, or null when there is none.
        public IAStarNode[] FindPath(IAStarNode start, IAStarNode goal)
        {
            if (start == null || goal == null)
                return null;
            foreach (IAStarNode n in nodes)
            {
                costSoFar[n] = 0;
                cameFrom[n] = null;
                onPath[n] = false;
            }
            openList.Clear();
            closedList.Clear();
            path.Clear();
            openList.Add(start);
            IAStarNode current = null;
            bool found = false;
            while (openList.Count > 0)
            {
                SortOpenList();
                current = openList[0];
                if (ReferenceEquals(current, goal))
                {
                    found = true;
                    break;
                }
                openList.Remove(current);
                closedList.Add(current);
                using (IEnumerator<IAStarNode> neighbours = current.Neighbours.GetEnumerator())
                {
                    while (neighbours.MoveNext())
                    {
                        IAStarNode n = neighbours.Current;
                        if (closedList.Contains(n))
                            continue;
                        if (openList.Contains(n))
                        {
                            float t = costSoFar[current] + current.CostTo(n);
                            if (t < costSoFar[n])
                            {
                                costSoFar[n] = t;
                                cameFrom[n] = current;
                            }
                        }
                        else
                        {
                            costSoFar[n] = costSoFar[current] + current.CostTo(n);
                            cameFrom[n] = current;
                            openList.Add(n);
                        }
                    }
                }
            }
            if (!found)
                return null;
            IAStarNode node = goal;
            while (cameFrom[node] != null)
            {
                path.Add(node);
                onPath[node] = true;
                node = cameFrom[node];
                // More steps than nodes: the predecessors run in a cycle.
                if (path.Count >= nodes.Length)
                    return null;
            }
            onPath[node] = true;
            path.Add(node);
            path.Reverse();
            return path.ToArray();
        }

        // A stable insertion sort: nodes of equal cost keep their order.
        void SortOpenList()
        {
            for (int i = 1; i < openList.Count; ++i)
            {
                IAStarNode item = openList[i];
                int j = i - 1;
                while (j >= 0 && CompareCostSoFar(openList[j], item) > 0)
                {
                    openList[j + 1] = openList[j];
                    --j;
                }
                openList[j + 1] = item;
            }
        }
    }
}
