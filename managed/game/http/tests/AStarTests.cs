// Routes over a small graph of test nodes: start equal to goal, an
// unreachable goal, a cheaper route replacing a predecessor, and a search
// after a failed one.
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using QorExtensions;

namespace HTTP.Tests
{
    public class AStarTests
    {
        class Node : IAStarNode
        {
            public readonly string name;
            public readonly Dictionary<Node, float> edges = new Dictionary<Node, float>();
            public Node(string name) { this.name = name; }
            public IEnumerable<IAStarNode> Neighbours { get { return edges.Keys.Cast<IAStarNode>(); } }
            public float CostTo(IAStarNode other) { return edges[(Node)other]; }
        }

        static Dictionary<string, Node> Graph(string edges)
        {
            Dictionary<string, Node> nodes = new Dictionary<string, Node>();
            foreach (string edge in edges.Split(' '))
            {
                string[] p = edge.Split('>', ':');
                foreach (string name in new[] { p[0], p[1] })
                {
                    if (!nodes.ContainsKey(name))
                        nodes[name] = new Node(name);
                }
                nodes[p[0]].edges[nodes[p[1]]] = float.Parse(p[2], System.Globalization.CultureInfo.InvariantCulture);
            }
            return nodes;
        }

        static string Route(IAStarNode[] path) { return path == null ? "none" : string.Join(" ", path.Select(n => ((Node)n).name).ToArray()); }

        // Graph, start, goal, route.
        [TestCase("a>b:1 b>c:1", "a", "a", "a")]
        [TestCase("a>b:1 c>d:1", "a", "d", "none")]
        // b is first reached from a at 10, then from c at 2 + 1.
        [TestCase("a>b:10 a>c:2 c>b:1 b>d:1", "a", "d", "a c b d")]
        // d is expanded at cost 1 before the cheaper -5 route through c shows up.
        [TestCase("a>d:1 a>c:2 c>d:-5 d>e:1", "a", "e", "a d e")]
        [TestCase("a>b:1 a>c:1 b>d:1 c>d:1", "a", "d", "a b d")]
        public void FindsTheCheapestRoute(string edges, string start, string goal, string route)
        {
            Dictionary<string, Node> nodes = Graph(edges);
            AStar search = new AStar(nodes.Values.Cast<IAStarNode>());
            IAStarNode[] path = search.FindPath(nodes[start], nodes[goal]);
            Assert.AreEqual(route, Route(path));
            if (path != null)
                CollectionAssert.AreEquivalent(route.Split(' '), nodes.Values.Where(n => search.IsOnPath(n)).Select(n => n.name));
        }

        [Test]
        public void ASearchAfterAFailureStartsFromCleanCosts()
        {
            Dictionary<string, Node> nodes = Graph("a>b:5 b>c:5 x>c:1 c>d:1");
            AStar search = new AStar(nodes.Values.Cast<IAStarNode>());
            Assert.IsNull(search.FindPath(nodes["c"], nodes["a"]));
            Assert.IsNull(search.FindPath(nodes["a"], null));
            Assert.AreEqual("a b c d", Route(search.FindPath(nodes["a"], nodes["d"])));
            Assert.AreEqual("x c d", Route(search.FindPath(nodes["x"], nodes["d"])));
            Assert.IsFalse(search.IsOnPath(nodes["a"]));
        }
    }
}
