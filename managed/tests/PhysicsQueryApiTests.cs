// Scripts querying the 3D scene through Physics and RaycastHit: the touch
// ray onto a widget's box collider, the direction rule, default masks, line
// and sphere casts, hit arrays, the hit's accessors and the settings.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class PhysicsQueryApiTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        // A unit box collider at the position, on the layer.
        Collider Box(string name, Vector3 position, int layer = 0)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.layer = layer;
            gameObject.transform.position = position;
            made.Add(gameObject);
            return (Collider)gameObject.AddComponent("BoxCollider");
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
        public void TheTouchRayFindsTheWidgetsBoxCollider()
        {
            Collider widget = Box("Button", new Vector3(0f, 0f, 10f));
            RaycastHit hit;
            Assert.IsTrue(Physics.RaycastRayWithHit(new Ray(Vector3.zero, new Vector3(0f, 0f, 1f)), out hit, 100f, 1));
            Assert.IsTrue(hit.collider == widget);
            Assert.AreEqual(9.5f, hit.distance, 1e-4f);
            Assert.AreEqual(-1f, hit.normal.z, 1e-5f);
            Assert.IsTrue(hit.transform == widget.transform, "a collider without a body reports its own transform");
            Assert.IsTrue(hit.rigidbody == null);
            Assert.IsTrue(widget.attachedRigidbody == null);
            Assert.AreEqual(new Vector2(0f, 0f), hit.textureCoord, "a box has no texture coordinates");
            Assert.AreEqual(hit.textureCoord2, hit.textureCoord1);
            Assert.AreEqual(new Vector2(0f, 0f), hit.lightmapCoord);
            RaycastHit[] all = Physics.RaycastAllAlongRay(new Ray(Vector3.zero, new Vector3(0f, 0f, 1f)), 100f, 1);
            Assert.AreEqual(1, all.Length);
            Assert.IsTrue(all[0].collider == widget);
        }

        // Only the collider word is written when the direction is too short.
        [Test]
        public void TooShortDirectionsFindNothingAndTouchOnlyTheCollider()
        {
            Collider box = Box("Target", new Vector3(5f, 0f, 0f));
            RaycastHit hit = new RaycastHit();
            hit.distance = 42f;
            hit.point = new Vector3(1f, 2f, 3f);
            Assert.IsTrue(Physics.RaycastWithHitDefaults(Vector3.zero, new Vector3(1f, 0f, 0f), out hit));
            hit.distance = 42f;
            Assert.IsFalse(Physics.RaycastWithHitDefaults(Vector3.zero, Vector3.zero, out hit));
            Assert.AreEqual(42f, hit.distance);
            Assert.IsTrue(hit.collider == null);
            Assert.IsFalse(Physics.RaycastDefaults(Vector3.zero, new Vector3(0.00001f, 0f, 0f)));
            Assert.IsTrue(Physics.RaycastDefaults(Vector3.zero, new Vector3(0.000011f, 0f, 0f)));
            RaycastHit[] none = Physics.RaycastAllFromPointDefaults(Vector3.zero, Vector3.zero);
            Assert.IsNotNull(none);
            Assert.AreEqual(0, none.Length);
            Assert.AreEqual(0, Physics.CapsuleCastAll(Vector3.zero, Vector3.zero, 0.5f, Vector3.zero).Length);
            Assert.AreEqual(0, Physics.OverlapSphere(new Vector3(0f, 50f, 0f), 1f).Length);

            RaycastHit scaled;
            Assert.IsTrue(Physics.RaycastWithHitDefaults(Vector3.zero, new Vector3(5f, 0f, 0f), out scaled));
            Assert.AreEqual(4.5f, scaled.distance, 1e-4f, "measured along the normalised direction");
            Assert.IsTrue(scaled.collider == box);
        }

        [Test]
        public void DefaultMasksLeaveOutLayerTwoExceptForOverlapSphere()
        {
            Box("Ignored", new Vector3(5f, 0f, 0f), 2);
            Assert.IsFalse(Physics.RaycastDefaults(Vector3.zero, new Vector3(1f, 0f, 0f)));
            Assert.IsTrue(Physics.Raycast(Vector3.zero, new Vector3(1f, 0f, 0f), float.PositiveInfinity, -1));
            Assert.AreEqual(1, Physics.OverlapSphere(new Vector3(5f, 0f, 0f), 0.2f).Length);
            Assert.IsFalse(Physics.CheckSphere(new Vector3(5f, 0f, 0f), 0.2f));
            Assert.IsTrue(Physics.CheckSphere(new Vector3(5f, 0f, 0f), 0.2f, -1));
        }

        [Test]
        public void LinecastsStopAtTheirEnd()
        {
            Box("Wall", new Vector3(5f, 0f, 0f));
            RaycastHit hit;
            Assert.IsFalse(Physics.Linecast(Vector3.zero, new Vector3(4f, 0f, 0f)));
            Assert.IsTrue(Physics.Linecast(Vector3.zero, new Vector3(4.6f, 0f, 0f), out hit));
            Assert.AreEqual(4.5f, hit.distance, 1e-4f);
            Assert.IsFalse(Physics.Linecast(new Vector3(4.5f, 3f, 0f), new Vector3(4.5f, 3f, 0f), out hit));
            Assert.IsTrue(hit.collider == null);
        }

        [Test]
        public void SphereCastIsACapsuleCastWithBothPointsAtTheOrigin()
        {
            Box("Wall", new Vector3(5f, 0f, 0f));
            RaycastHit sphere, capsule;
            Vector3 origin = new Vector3(0f, 0.2f, 0f);
            Assert.IsTrue(Physics.SphereCast(origin, 0.5f, new Vector3(1f, 0f, 0f), out sphere));
            Assert.IsTrue(Physics.CapsuleCast(origin, origin, 0.5f, new Vector3(1f, 0f, 0f), out capsule));
            Assert.AreEqual(capsule.distance, sphere.distance);
            Assert.AreEqual(capsule.point, sphere.point);
            Assert.IsTrue(sphere.collider == capsule.collider && sphere.collider != null);
            Assert.IsTrue(Physics.SphereCast(new Ray(origin, new Vector3(1f, 0f, 0f)), 0.5f));
            Assert.AreEqual(1, Physics.SphereCastAll(origin, 0.5f, new Vector3(1f, 0f, 0f)).Length);
        }

        [Test]
        public void BarycentricCoordinatesReadBackWhatWasWritten()
        {
            RaycastHit hit = new RaycastHit();
            hit.barycentricCoordinate = new Vector3(0.25f, 0.25f, 0.5f);
            Assert.AreEqual(new Vector3(0.25f, 0.25f, 0.5f), hit.barycentricCoordinate);
            Assert.AreEqual(new Vector2(0f, 0f), hit.textureCoord, "no collider");
            Assert.IsTrue(hit.transform == null && hit.rigidbody == null);
            Assert.Throws<NullReferenceException>(() => { Vector2 unused = hit.lightmapCoord; });
        }

        [Test]
        public void IgnoreCollisionNeedsLiveCollidersAndBoolsAreAnyNonZeroWord()
        {
            Collider a = Box("A", new Vector3(0f, 0f, 0f));
            Assert.Throws<NullReferenceException>(() => Physics.IgnoreCollision(null, a));
            Assert.Throws<NullReferenceException>(() => Physics.IgnoreCollision(a, null));
            BoolBits two = new BoolBits();
            two.word = 2;
            Physics.IgnoreLayerCollision(8, 9, two.value);
            Assert.IsTrue(Physics.GetIgnoreLayerCollision(9, 8));
            Physics.IgnoreLayerCollision(8, 9, false);
            Assert.IsFalse(Physics.GetIgnoreLayerCollision(8, 9));
        }

        [Test]
        public void SettingsReachTheManager()
        {
            Physics.bounceThreshold = 2f;
            Assert.AreEqual(2f, Physics.bounceTreshold);
            Physics.bounceTreshold = 3f;
            Assert.AreEqual(3f, Physics.bounceThreshold);
            Physics.sleepVelocity = 0.15f;
            Assert.AreEqual(0.15f, Physics.sleepVelocity, 1e-6f);
            Physics.penetrationPenaltyForce = 5f;
            Assert.AreEqual(0f, Physics.penetrationPenaltyForce);
            int iterations = Physics.solverIterationCount;
            Physics.solverIterationCount = 0;
            Assert.AreEqual(1, Physics.solverIterationCount);
            Physics.solverIterationCount = 500;
            Assert.AreEqual(100, Physics.solverIterationCount);
            Physics.solverIterationCount = iterations;
            Vector3 gravity = Physics.gravity;
            Physics.gravity = new Vector3(0f, -3f, 0f);
            Assert.AreEqual(new Vector3(0f, -3f, 0f), Physics.gravity);
            Physics.gravity = gravity;
        }
    }
}
