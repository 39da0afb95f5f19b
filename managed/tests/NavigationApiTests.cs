// The navigation classes as scripts use them on a floor with a block in its
// middle: paths and their corner cache, the refusals of a null path, hits a
// failed query resets, an agent that is on no link, the calls that need an
// agent on the mesh, the scene queries without a mesh, and an agent sent
// round the block to its far side.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class NavigationTestCalls
    {
        // An 8 x 8 floor at y 0 without the block x 3..5, z 3..5, named by the scene's settings.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void LoadBlockFloor();
        // The same floor without x 3..5: two halves that no polygon joins.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void LoadSplitFloor();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnloadNavigation();
    }

    public class NavigationApiTests
    {
        GameObject m_Object;

        [SetUp]
        public void Floor() { NavigationTestCalls.LoadBlockFloor(); }

        [TearDown]
        public void Clear()
        {
            if (m_Object != null)
                Object.DestroyImmediateDefault(m_Object);
            m_Object = null;
            NavigationTestCalls.UnloadNavigation();
        }

        NavMeshAgent NewAgent(Vector3 position)
        {
            m_Object = new GameObject("agent");
            m_Object.transform.position = position;
            return m_Object.AddComponent<NavMeshAgent>();
        }

        static bool InBlock(Vector3 p) { return p.x > 3 && p.x < 5 && p.z > 3 && p.z < 5; }

        [Test]
        public void CornersAreCachedAndAFailedQueryLeavesNone()
        {
            NavMeshPath path = new NavMeshPath();
            Assert.AreEqual(0, path.corners.Length, "a fresh path");
            Assert.AreEqual(2, path.status);
            Assert.IsTrue(NavMesh.CalculatePath(new Vector3(1, 0, 4), new Vector3(7, 0, 4), -1, path));
            Assert.AreEqual(0, path.status);
            Vector3[] corners = path.corners;
            Assert.AreSame(corners, path.corners, "read twice");
            Assert.AreEqual(4, corners.Length, "round one side of the block");
            Assert.AreEqual(1.0f, corners[0].x, 1e-4f);
            Assert.AreEqual(3.0f, corners[1].x, 1e-4f);
            Assert.AreEqual(5.0f, corners[2].x, 1e-4f);
            Assert.AreEqual(corners[1].z, corners[2].z, 1e-4f);
            Assert.IsTrue(Mathf.Abs(corners[1].z - 3) < 1e-4f || Mathf.Abs(corners[1].z - 5) < 1e-4f);

            Assert.IsFalse(NavMesh.CalculatePath(new Vector3(1, 0, 4), new Vector3(100, 0, 100), -1, path));
            Assert.AreEqual(0, path.corners.Length);
        }

        [Test]
        public void ANullPathIsRefusedAndTheAgentKeepsItsPath()
        {
            NavMeshAgent agent = NewAgent(new Vector3(1, 0, 1));
            Assert.IsTrue(agent.SetDestination(new Vector3(7, 0, 7)));
            TestEngine.Frames(2);
            Assert.IsTrue(agent.hasPath);
            Assert.Throws<NullReferenceException>(() => agent.path = null);
            Assert.Throws<NullReferenceException>(() => agent.CalculatePath(new Vector3(7, 0, 1), null));
            Assert.Throws<NullReferenceException>(() => NavMesh.CalculatePath(Vector3.zero, Vector3.one, -1, null));
            Assert.IsTrue(agent.hasPath);
            NavMeshPath first = agent.path;
            Assert.AreNotSame(first, agent.path, "every read is a path of its own");
            Assert.Greater(first.corners.Length, 1);
        }

        [Test]
        public void StopWithoutArgumentKeepsPositionUpdates()
        {
            NavMeshAgent agent = NewAgent(new Vector3(1, 0, 1));
            agent.Stop();
            Assert.IsTrue(agent.updatePosition);
            agent.Stop(true);
            Assert.IsFalse(agent.updatePosition);
            agent.Resume();
            Assert.IsTrue(agent.updatePosition);
        }

        [Test]
        public void HitsNewAndReset()
        {
            NavMeshHit fresh = new NavMeshHit();
            Assert.AreEqual(Vector3.zero, fresh.position);
            Assert.AreEqual(0.0f, fresh.distance);
            Assert.IsFalse(fresh.hit);
            NavMeshHit hit;
            Assert.IsTrue(NavMesh.SamplePosition(new Vector3(2, 0.5f, 2), out hit, 1.0f, -1));
            Assert.IsTrue(hit.hit);
            NavigationTestCalls.UnloadNavigation();
            Assert.IsFalse(NavMesh.Raycast(new Vector3(1, 0, 1), new Vector3(7, 0, 1), out hit, -1));
            Assert.IsTrue(float.IsPositiveInfinity(hit.position.x) && float.IsPositiveInfinity(hit.distance));
            Assert.AreEqual(Vector3.zero, hit.normal);
            Assert.IsFalse(hit.hit);
        }

        [Test]
        public void LinkDataOfAnAgentOnNoLinkNamesNoComponent()
        {
            NavMeshAgent agent = NewAgent(new Vector3(1, 0, 1));
            OffMeshLinkData data = agent.currentOffMeshLinkData;
            Assert.IsFalse(data.valid);
            Assert.IsNull(data.offMeshLink);
            Assert.IsFalse(agent.nextOffMeshLinkData.valid);

            // An id that names an object of another class is no link either.
            object boxed = data;
            FieldInfo id = typeof(OffMeshLinkData).GetField("m_InstanceID", BindingFlags.NonPublic | BindingFlags.Instance);
            id.SetValue(boxed, agent.instanceId);
            Assert.IsNull(((OffMeshLinkData)boxed).offMeshLink);
            OffMeshLink link = m_Object.AddComponent<OffMeshLink>();
            id.SetValue(boxed, link.instanceId);
            Assert.AreSame(link, ((OffMeshLinkData)boxed).offMeshLink);
        }

        [Test]
        public void CallsOnAMissingOrDisabledAgent()
        {
            NavMeshAgent detached = new NavMeshAgent();
            Assert.Throws<NullReferenceException>(() => { float unused = detached.speed; });
            Assert.Throws<NullReferenceException>(() => detached.SetDestination(Vector3.one));
            Assert.Throws<NullReferenceException>(() => { bool unused = new OffMeshLink().activated; });
            Assert.Throws<NullReferenceException>(() => { float unused = new NavMeshObstacle().radius; });

            NavMeshAgent agent = NewAgent(new Vector3(1, 0, 1));
            agent.enabled = false;
            string heard = null;
            Application.RegisterLogCallback((message, stack, type) => heard = message);
            try
            {
                agent.Move(new Vector3(1, 0, 0));
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            Assert.AreEqual("\"Move\" can only be called on an active agent that has been placed on a NavMesh.", heard);
            Assert.AreEqual(1.0f, m_Object.transform.position.x);

            agent.enabled = true;
            agent.Move(new Vector3(0.5f, 0, 0));
            Assert.AreEqual(1.5f, m_Object.transform.position.x, 1e-4f);
        }

        [Test]
        public void SceneQueriesWithoutAMesh()
        {
            NavMeshTriangulationData triangles = NavMesh.GetTriangulation();
            Assert.Greater(triangles.vertices.Length, 0);
            Assert.AreEqual(3 * triangles.layers.Length, triangles.indices.Length);

            NavMeshPath path = new NavMeshPath();
            Assert.IsTrue(NavMesh.CalculatePath(new Vector3(1, 0, 1), new Vector3(2, 0, 1), -1, path));
            NavigationTestCalls.UnloadNavigation();
            Assert.IsFalse(NavMesh.CalculatePath(new Vector3(1, 0, 1), new Vector3(2, 0, 1), -1, path));
            Assert.AreEqual(0, path.status, "the record is left as it was");
            Assert.AreEqual(0, path.corners.Length);

            triangles = NavMesh.GetTriangulation();
            Assert.AreEqual(0, triangles.vertices.Length);
            Assert.AreEqual(0, triangles.indices.Length);
            Assert.AreEqual(0, triangles.layers.Length);
            NavMeshHit hit;
            Assert.IsFalse(NavMesh.SamplePosition(Vector3.zero, out hit, 1, -1));
            Assert.IsFalse(NavMesh.FindClosestEdge(Vector3.zero, out hit, -1));
        }

        [Test]
        public void LinkTransformsAndObstacleSettings()
        {
            NewAgent(new Vector3(1, 0, 1));
            OffMeshLink link = m_Object.AddComponent<OffMeshLink>();
            Assert.IsNull(link.startTransform);
            link.startTransform = m_Object.transform;
            link.startTransform = m_Object.transform;
            Assert.AreSame(m_Object.transform, link.startTransform);
            link.endTransform = null;
            Assert.IsNull(link.endTransform);
            Assert.IsTrue(link.activated && link.biDirectional);
            Assert.AreEqual(-1.0f, link.costOverride);

            NavMeshObstacle obstacle = m_Object.AddComponent<NavMeshObstacle>();
            obstacle.radius = -2;
            Assert.AreEqual(0.00001f, obstacle.radius);
            obstacle.carvingMoveThreshold = -1;
            Assert.AreEqual(-1.0f, obstacle.carvingMoveThreshold, "stored as given");
            obstacle.velocity = new Vector3(1, 2, 3);
            Assert.AreEqual(new Vector3(1, 2, 3), obstacle.velocity);
            obstacle.carving = true;
            Assert.IsTrue(obstacle.carving);
        }

        // A cost below zero or NaN counts as zero in the search: the path
        // stays short, a goal on the other half gives the partial path to
        // the nearest edge, and the agent still reads back the cost it set.
        [Test]
        public void NegativeAndNaNLayerCostsStillGiveAShortPath()
        {
            NavigationTestCalls.LoadSplitFloor();
            Vector3 start = new Vector3(1, 0, 4.5f);
            NavMeshAgent agent = NewAgent(start);
            var cases = new[] {
                new { cost = -1.0f, target = new Vector3(7, 0, 4.5f), status = 1, end = new Vector3(3, 0, 4.5f) },
                new { cost = -1e30f, target = new Vector3(7, 0, 6.5f), status = 1, end = new Vector3(3, 0, 6.5f) },
                new { cost = float.NaN, target = new Vector3(7, 0, 4.5f), status = 1, end = new Vector3(3, 0, 4.5f) },
                new { cost = float.NegativeInfinity, target = new Vector3(6, 0, 1.5f), status = 1, end = new Vector3(3, 0, 1.5f) },
                new { cost = -1.0f, target = new Vector3(2.5f, 0, 7.5f), status = 0, end = new Vector3(2.5f, 0, 7.5f) },
                new { cost = float.NaN, target = new Vector3(0.5f, 0, 0.5f), status = 0, end = new Vector3(0.5f, 0, 0.5f) },
                new { cost = 1.0f, target = new Vector3(7, 0, 4.5f), status = 1, end = new Vector3(3, 0, 4.5f) },
            };
            foreach (var c in cases)
            {
                string name = "cost " + c.cost + " to " + c.target;
                agent.SetLayerCost(0, c.cost);
                Assert.AreEqual(c.cost, agent.GetLayerCost(0), name);
                NavMeshPath path = new NavMeshPath();
                Assert.IsTrue(agent.CalculatePath(c.target, path), name);
                Assert.AreEqual(c.status, path.status, name);
                Vector3[] corners = path.corners;
                Assert.That(corners.Length, Is.InRange(2, 3), name);
                Assert.AreEqual(0.0f, Vector3.Distance(start, corners[0]), 1e-3f, name);
                Assert.AreEqual(0.0f, Vector3.Distance(c.end, corners[corners.Length - 1]), 1e-3f, name);
                float length = 0;
                for (int i = 1; i < corners.Length; ++i)
                    length += Vector3.Distance(corners[i - 1], corners[i]);
                Assert.LessOrEqual(length, 1.5f * Vector3.Distance(start, c.end), name);
            }
        }

        // One agent given an endless or absurd size, offset or warp target is
        // refused before anything moves, and the crowd around it walks on.
        [Test]
        public void AbsurdSizesOffsetsAndWarpsAreRefusedAndTheCrowdWalksOn()
        {
            var crowd = new List<NavMeshAgent>();
            try
            {
                foreach (Vector3 start in new[] { new Vector3(1, 0, 1), new Vector3(2, 0, 1.5f), new Vector3(1, 0, 2) })
                {
                    GameObject walker = new GameObject("walker");
                    walker.transform.position = start;
                    crowd.Add(walker.AddComponent<NavMeshAgent>());
                }
                NavMeshAgent odd = crowd[0];
                odd.radius = 0.5f;
                odd.baseOffset = 0.25f;
                TestEngine.Frames(1, 0.05);
                Vector3 placed = odd.transform.position;
                var refused = new[] {
                    new { name = "NavMeshAgent.radius", call = (Action)(() => odd.radius = 1e30f) },
                    new { name = "NavMeshAgent.radius", call = (Action)(() => odd.radius = 1e6f) },
                    new { name = "NavMeshAgent.radius", call = (Action)(() => odd.radius = float.PositiveInfinity) },
                    new { name = "NavMeshAgent.height", call = (Action)(() => odd.height = 1e30f) },
                    new { name = "NavMeshAgent.baseOffset", call = (Action)(() => odd.baseOffset = float.PositiveInfinity) },
                    new { name = "NavMeshAgent.baseOffset", call = (Action)(() => odd.baseOffset = float.NaN) },
                    new { name = "NavMeshAgent.baseOffset", call = (Action)(() => odd.baseOffset = -1e30f) },
                    new { name = "NavMeshAgent.Warp", call = (Action)(() => Assert.IsFalse(odd.Warp(new Vector3(float.NaN, 0, 1)))) },
                    new { name = "NavMeshAgent.Warp", call = (Action)(() => Assert.IsFalse(odd.Warp(new Vector3(1e30f, 0, 1)))) },
                    new { name = "NavMeshAgent.Warp", call = (Action)(() => Assert.IsFalse(odd.Warp(new Vector3(1, float.NegativeInfinity, 1)))) },
                };
                // Each property is named once; refused again, it is not said again.
                var said = new HashSet<string>();
                foreach (var r in refused)
                {
                    RenderTestCalls.RefusedOnce(said, r.name, r.call);
                    Assert.AreEqual(0.5f, odd.radius, r.name + " keeps the radius");
                    Assert.AreEqual(0.25f, odd.baseOffset, r.name + " keeps the offset");
                    Assert.AreEqual(placed, odd.transform.position, r.name + " moves nothing");
                }
                Assert.IsTrue(odd.Warp(new Vector3(1, 0, 1.2f)), "a warp onto the mesh is taken");
                for (int i = 0; i < crowd.Count; ++i)
                    Assert.IsTrue(crowd[i].SetDestination(new Vector3(7, 0, 1 + 0.5f * i)), "walker " + i);
                for (int frame = 0; frame < 40; ++frame)
                {
                    TestEngine.Frames(1, 0.05);
                    foreach (NavMeshAgent agent in crowd)
                    {
                        Vector3 p = agent.transform.position, v = agent.velocity;
                        Assert.IsFalse(float.IsNaN(v.x + v.y + v.z) || float.IsInfinity(v.x + v.y + v.z), "frame " + frame + ": a finite velocity");
                        Assert.IsTrue(p.x >= -0.01f && p.x <= 8.01f && p.z >= -0.01f && p.z <= 8.01f, "frame " + frame + ": on the floor at " + p);
                    }
                }
                Assert.Greater(crowd[1].transform.position.x, 2.5f, "the untouched walkers walk on");
            }
            finally
            {
                foreach (NavMeshAgent agent in crowd)
                    Object.DestroyImmediateDefault(agent.gameObject);
            }
        }

        [Test]
        public void AnAgentSentAcrossTheBlockArrives()
        {
            NavMeshAgent agent = NewAgent(new Vector3(1, 0, 4));
            Assert.IsTrue(agent.SetDestination(new Vector3(7, 0, 4)));
            for (int frame = 0; frame < 200 && Vector3.Distance(m_Object.transform.position, new Vector3(7, 0, 4)) > 0.1f; ++frame)
            {
                TestEngine.Frames(1, 0.05);
                Assert.IsFalse(InBlock(m_Object.transform.position), "frame " + frame);
            }
            Assert.AreEqual(7.0f, m_Object.transform.position.x, 0.1f);
            Assert.AreEqual(4.0f, m_Object.transform.position.z, 0.1f);
        }
    }
}
