// Scripts driving 3D rigid bodies: properties through the engine, forces
// and their overloads, kinematic panels, sweeps and their direction rule,
// destroyed bodies, and the constant force.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class RigidbodyApiTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        Rigidbody Body(string name, Vector3 position)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.transform.position = position;
            made.Add(gameObject);
            gameObject.AddComponent("BoxCollider");
            return (Rigidbody)gameObject.AddComponent("Rigidbody");
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
                Object.DestroyNoDelay(gameObject);
            made.Clear();
            TestEngine.Frames(1);
        }

        [StructLayout(LayoutKind.Explicit)]
        struct BoolBits
        {
            [FieldOffset(0)] public byte word;
            [FieldOffset(0)] public bool value;
        }

        [Test]
        public void PropertiesReachTheBody()
        {
            Rigidbody body = Body("Body", new Vector3(0f, 50f, 0f));
            body.mass = 2.5f;
            Assert.AreEqual(2.5f, body.mass, 1e-5f);
            body.drag = 0.25f;
            Assert.AreEqual(0.25f, body.drag);
            body.constraints = 0x70 | 1;
            Assert.AreEqual(0x70, body.constraints, "bit 0 is not a constraint");
            Assert.IsTrue(body.freezeRotation);
            body.freezeRotation = false;
            Assert.AreEqual(0, body.constraints);
            body.interpolation = 1;
            Assert.AreEqual(1, body.interpolation);
            body.velocity = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), body.velocity);
            body.position = new Vector3(4f, 50f, 6f);
            Assert.AreEqual(new Vector3(4f, 50f, 6f), body.position);
            BoolBits seven = new BoolBits();
            seven.word = 7;
            body.isKinematic = seven.value;
            Assert.IsTrue(body.isKinematic);
            Assert.IsTrue(body.detectCollisions);
        }

        [Test]
        public void ForceOverloadsAgree()
        {
            Rigidbody a = Body("A", new Vector3(0f, 50f, 0f));
            Rigidbody b = Body("B", new Vector3(10f, 50f, 0f));
            a.useGravity = false;
            b.useGravity = false;
            a.AddForce(new Vector3(0f, 0f, 3f), ForceMode.VelocityChange);
            b.AddForce(0f, 0f, 3f, ForceMode.VelocityChange);
            TestEngine.Frames(1);
            Assert.AreEqual(a.velocity.z, b.velocity.z, 1e-5f);
            Assert.AreEqual(3f, a.velocity.z, 1e-3f);
            Assert.AreEqual(4, (int)ForceMode.SmoothVelocityChange);
            Assert.AreEqual(5, (int)ForceMode.Acceleration);
        }

        [Test]
        public void SweepsFollowTheDirectionRule()
        {
            Rigidbody body = Body("Sweeper", new Vector3(0f, 50f, 0f));
            GameObject wall = new GameObject("Wall");
            made.Add(wall);
            wall.transform.position = new Vector3(5f, 50f, 0f);
            Collider wallCollider = (Collider)wall.AddComponent("BoxCollider");
            RaycastHit hit;
            Assert.IsTrue(body.SweepTest(new Vector3(2f, 0f, 0f), out hit));
            Assert.IsTrue(hit.collider == wallCollider);
            Assert.AreEqual(4f, hit.distance, 1e-3f);
            Assert.IsFalse(body.SweepTest(Vector3.zero, out hit));
            Assert.IsTrue(hit.collider == null);
            RaycastHit[] none = body.SweepTestAll(Vector3.zero);
            Assert.IsNotNull(none);
            Assert.AreEqual(0, none.Length);
            Assert.AreEqual(1, body.SweepTestAll(new Vector3(1f, 0f, 0f)).Length);
        }

        [Test]
        public void ADestroyedBodyThrowsExceptForShortSweeps()
        {
            Rigidbody body = Body("Gone", new Vector3(0f, 50f, 0f));
            Object.DestroyImmediateDefault(body);
            RaycastHit hit;
            Assert.IsFalse(body.SweepTest(Vector3.zero, out hit));
            Assert.Throws<NullReferenceException>(() => body.SweepTest(new Vector3(0f, 0f, 1f), out hit));
            Assert.Throws<NullReferenceException>(() => { float unused = body.mass; });
            Assert.Throws<NullReferenceException>(() => body.AddForce(new Vector3(0f, 1f, 0f)));
        }

        [Test]
        public void AKinematicPanelCarriesItsWidgetForRays()
        {
            Rigidbody panel = Body("Panel", new Vector3(0f, 0f, 20f));
            panel.isKinematic = true;
            panel.useGravity = false;
            panel.transform.position = new Vector3(3f, 0f, 20f);
            TestEngine.Frames(2);
            RaycastHit hit;
            Assert.IsTrue(Physics.RaycastWithHitDefaults(new Vector3(3f, 0f, 0f), new Vector3(0f, 0f, 1f), out hit));
            Assert.IsTrue(hit.rigidbody == panel);
            Assert.AreEqual(new Vector3(3f, 0f, 20f), panel.transform.position);
        }

        static int Count(string log, string text)
        {
            int n = 0;
            for (int at = log.IndexOf(text); at >= 0; at = log.IndexOf(text, at + text.Length))
                ++n;
            return n;
        }

        // A body that something keeps too fast is stopped every step but
        // reported once per run of such steps, not fifty times a second; a
        // step that lets it go ends the run, and the next run reports again.
        [Test]
        public void ABodyKeptTooFastIsReportedOncePerRun()
        {
            const string tooFast = "a body went too fast for one step";
            var cases = new[] {
                new { name = "huge force", keep = (Action<Rigidbody>)(b => ((ConstantForce)b.gameObject.AddComponent("ConstantForce")).force = new Vector3(1e30f, 0f, 0f)) },
                new { name = "huge relative force", keep = (Action<Rigidbody>)(b => ((ConstantForce)b.gameObject.AddComponent("ConstantForce")).relativeForce = new Vector3(0f, -1e32f, 0f)) },
                new { name = "huge force on a heavy body", keep = (Action<Rigidbody>)(b => {
                    b.mass = 1000f;
                    ((ConstantForce)b.gameObject.AddComponent("ConstantForce")).force = new Vector3(0f, 0f, 3e33f);
                }) },
            };
            for (int i = 0; i < cases.Length; ++i)
            {
                var c = cases[i];
                Rigidbody first = Body("First", new Vector3(100f * i, 50f, 0f));
                Rigidbody second = Body("Second", new Vector3(100f * i + 10f, 50f, 0f));
                first.useGravity = second.useGravity = false;
                NativeCalls.StartLogCapture();
                string log;
                try
                {
                    c.keep(first);
                    c.keep(second);
                    TestEngine.Frames(25);
                }
                finally { log = NativeCalls.StopLogCapture(); }
                Assert.AreEqual(2, Count(log, tooFast), c.name + ": once for each body");

                Object.DestroyImmediateDefault(second.gameObject);
                foreach (Component keeper in first.CollectComponentsTyped<ConstantForce>())
                    Object.DestroyImmediateDefault(keeper);
                NativeCalls.StartLogCapture();
                try
                {
                    TestEngine.Frames(3);
                    c.keep(first);
                    TestEngine.Frames(10);
                }
                finally { log = NativeCalls.StopLogCapture(); }
                Assert.AreEqual(1, Count(log, tooFast), c.name + ": a new run");
                Assert.IsFalse(float.IsNaN(first.position.x + first.position.y + first.position.z), c.name);
            }
        }

        [Test]
        public void ConstantForceVectorsRoundTrip()
        {
            Rigidbody body = Body("Pushed", new Vector3(0f, 50f, 0f));
            ConstantForce force = (ConstantForce)body.gameObject.AddComponent("ConstantForce");
            force.force = new Vector3(0f, 10f, 0f);
            force.relativeTorque = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(0f, 10f, 0f), force.force);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), force.relativeTorque);
            Assert.AreEqual(Vector3.zero, force.torque);
        }
    }
}
