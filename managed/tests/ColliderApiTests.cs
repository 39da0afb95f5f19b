// Scripts shaping colliders: per-collider materials, the collider's own ray
// cast, sizes and their derived values, material combine modes, the mesh
// hit's texture coordinate and the wheel's records.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ColliderApiTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        GameObject Made(string name, Vector3 position)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.transform.position = position;
            made.Add(gameObject);
            return gameObject;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
                Object.DestroyNoDelay(gameObject);
            made.Clear();
            TestEngine.Frames(1);
        }

        [Test]
        public void MaterialGivesTheColliderItsOwnCopyOnce()
        {
            Collider box = (Collider)Made("Box", Vector3.zero).AddComponent("BoxCollider");
            PhysicMaterial shared = new PhysicMaterial("M");
            box.sharedMaterial = shared;
            PhysicMaterial first = box.material;
            Assert.AreEqual("M (Instance)", first.name);
            Assert.IsTrue(box.material == first, "the second read gives the same copy");
            Assert.IsTrue(box.sharedMaterial == first, "the copy is now the collider's material");
            Assert.IsTrue(first != shared);

            Collider bare = (Collider)Made("Bare", new Vector3(5f, 0f, 0f)).AddComponent("SphereCollider");
            Assert.AreEqual("Default (Instance)", bare.material.name);
            bare.material = null;
            Assert.IsTrue(bare.sharedMaterial == null);
        }

        [Test]
        public void AColliderRaycastHitsOnlyItselfAndNamesTheCallerAsCollider()
        {
            GameObject gameObject = Made("Box", new Vector3(0f, 0f, 10f));
            BoxCollider box = (BoxCollider)gameObject.AddComponent("BoxCollider");
            Made("Front", new Vector3(0f, 0f, 5f)).AddComponent("BoxCollider");
            RaycastHit hit;
            Assert.IsTrue(box.Raycast(new Ray(Vector3.zero, new Vector3(0f, 0f, 1f)), out hit, 100f));
            Assert.IsTrue(object.ReferenceEquals(hit.collider, box));
            Assert.AreEqual(9.5f, hit.distance, 1e-4f, "the box in front is not looked at");

            box.enabled = false;
            Assert.IsFalse(box.enabled);
            hit = new RaycastHit();
            Assert.IsFalse(box.Raycast(new Ray(Vector3.zero, new Vector3(0f, 0f, 1f)), out hit, 100f), "no shape");
            Assert.IsTrue(hit.collider == null);
        }

        [Test]
        public void SizesAndDerivedValuesReadBack()
        {
            GameObject gameObject = Made("Shapes", Vector3.zero);
            BoxCollider box = (BoxCollider)gameObject.AddComponent("BoxCollider");
            box.extents = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(2f, 4f, 6f), box.size);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), box.extents);
            box.isTrigger = true;
            Assert.IsTrue(box.isTrigger);

            CapsuleCollider capsule = (CapsuleCollider)Made("Capsule", new Vector3(10f, 0f, 0f)).AddComponent("CapsuleCollider");
            capsule.height = 3f;
            capsule.direction = 2;
            Assert.AreEqual(3f, capsule.height);
            Assert.AreEqual(2, capsule.direction);

            RaycastCollider ray = (RaycastCollider)Made("Ray", new Vector3(20f, 0f, 0f)).AddComponent("RaycastCollider");
            ray.length = 2.5f;
            Assert.AreEqual(2.5f, ray.length);

            PhysicMaterial material = new PhysicMaterial();
            material.frictionCombine = 7;
            Assert.AreEqual(0, material.frictionCombine, "out-of-range modes read as average");
            material.bounceCombine = 3;
            Assert.AreEqual(3, material.bounceCombine);
            material.bouncyness = 0.5f;
            Assert.AreEqual(0.5f, material.bounciness);
            material.frictionDirection = new Vector3(0f, 0f, 1f);
            Assert.AreEqual(new Vector3(0f, 0f, 1f), material.frictionDirection2);
        }

        [Test]
        public void AMeshHitsTextureCoordinateBlendsTheTrianglesCoordinates()
        {
            Mesh quad = new Mesh();
            quad.vertices = new Vector3[] { new Vector3(-1f, 0f, -1f), new Vector3(1f, 0f, -1f), new Vector3(1f, 0f, 1f), new Vector3(-1f, 0f, 1f) };
            quad.uv = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(1f, 1f), new Vector2(0f, 1f) };
            quad.uv2 = new Vector2[] { new Vector2(0f, 0f), new Vector2(0.5f, 0f), new Vector2(0.5f, 0.5f), new Vector2(0f, 0.5f) };
            quad.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
            MeshCollider collider = (MeshCollider)Made("Quad", Vector3.zero).AddComponent("MeshCollider");
            collider.sharedMesh = quad;
            Assert.IsTrue(collider.mesh == quad);
            RaycastHit hit;
            Assert.IsTrue(Physics.RaycastWithHitDefaults(new Vector3(0.3f, 5f, -0.6f), new Vector3(0f, -1f, 0f), out hit));
            Assert.IsTrue(hit.collider == collider);
            Vector3 b = hit.barycentricCoordinate;
            int[] t = quad.triangles;
            Vector2[] uv = quad.uv;
            Vector2 expected = uv[t[hit.triangleIndex * 3]] * b.x + uv[t[hit.triangleIndex * 3 + 1]] * b.y + uv[t[hit.triangleIndex * 3 + 2]] * b.z;
            Assert.AreEqual(expected.x, hit.textureCoord.x, 1e-5f);
            Assert.AreEqual(expected.y, hit.textureCoord.y, 1e-5f);
            Assert.AreEqual(0.65f, hit.textureCoord.x, 1e-4f);
            Assert.AreEqual(0.325f, hit.textureCoord2.x, 1e-4f, "set 1 reads the second channel");
        }

        [Test]
        public void WheelRecordsAndAGroundHitInTheAir()
        {
            GameObject car = Made("Car", new Vector3(0f, 50f, 0f));
            car.AddComponent("Rigidbody");
            WheelCollider wheel = (WheelCollider)car.AddComponent("WheelCollider");
            wheel.steerAngle = 30f;
            Assert.AreEqual(30f, wheel.steerAngle, 1e-4f);
            WheelFrictionCurve curve = wheel.forwardFriction;
            curve.stiffnessFactor = 2f;
            wheel.forwardFriction = curve;
            Assert.AreEqual(2f, wheel.forwardFriction.stiffnessFactor);
            JointSpring spring = wheel.suspensionSpring;
            spring.damper = 7f;
            wheel.suspensionSpring = spring;
            Assert.AreEqual(7f, wheel.suspensionSpring.damper);

            WheelHit hit = new WheelHit();
            hit.force = 3f;
            hit.forwardSlip = 0.3f;
            Assert.AreEqual(0.3f, hit.forwardSlip);
            Assert.AreEqual(3f, hit.force, "a setter touches only its field");
            Assert.IsFalse(wheel.GetGroundHit(out hit));
            Assert.AreEqual(3f, hit.force, "the record is left as it was");
            Assert.IsFalse(wheel.isGrounded);
        }

        // A radius or height that is no number (or endless) leaves the
        // controller without a capsule: a move does nothing, whether the
        // size reached the live capsule or a rebuilt one.
        [Test]
        public void ACharacterControllerOfNoSizeDoesNotMove()
        {
            var cases = new[] {
                new { name = "NaN radius", radius = float.NaN, height = 2.0f, rebuild = false },
                new { name = "NaN height", radius = 0.5f, height = float.NaN, rebuild = false },
                new { name = "endless radius", radius = float.PositiveInfinity, height = 2.0f, rebuild = false },
                new { name = "NaN radius, rebuilt", radius = float.NaN, height = 2.0f, rebuild = true },
                new { name = "NaN height, rebuilt", radius = 0.5f, height = float.NaN, rebuild = true },
                new { name = "endless height, rebuilt", radius = 0.5f, height = float.NegativeInfinity, rebuild = true },
            };
            for (int i = 0; i < cases.Length; ++i)
            {
                var c = cases[i];
                Vector3 start = new Vector3(20f * i, 50f, 0f);
                CharacterController controller = Made("Walker", start).AddComponent<CharacterController>();
                Assert.AreEqual(ControllerContactSides.None, controller.Move(new Vector3(0.25f, 0, 0)), c.name);
                Assert.AreEqual(start.x + 0.25f, controller.transform.position.x, 1e-4f, c.name + ": a sound one moves");
                controller.radius = c.radius;
                controller.height = c.height;
                if (c.rebuild)
                    controller.center = new Vector3(0, 0.5f, 0);
                Vector3 before = controller.transform.position;
                Assert.AreEqual(ControllerContactSides.None, controller.Move(new Vector3(1, 0, 0)), c.name);
                Assert.AreEqual(before, controller.transform.position, c.name);
            }
        }

        // A refused size is said once, naming what was refused; the next size
        // the kit can take builds the controller again and it moves, without
        // the component being switched off and on.
        [Test]
        public void ACharacterControllerMovesAgainOnceItsSizeIsSound()
        {
            var cases = new[] {
                new { name = "radius", bad = (Action<CharacterController>)(cc => cc.radius = float.NaN),
                      good = (Action<CharacterController>)(cc => cc.radius = 0.4f) },
                new { name = "height", bad = (Action<CharacterController>)(cc => cc.height = float.NaN),
                      good = (Action<CharacterController>)(cc => cc.height = 1.8f) },
                new { name = "radius", bad = (Action<CharacterController>)(cc => cc.radius = float.PositiveInfinity),
                      good = (Action<CharacterController>)(cc => cc.radius = 0.3f) },
                new { name = "slopeLimit", bad = (Action<CharacterController>)(cc => cc.slopeLimit = float.NaN),
                      good = (Action<CharacterController>)(cc => cc.slopeLimit = 45f) },
                new { name = "center", bad = (Action<CharacterController>)(cc => cc.center = new Vector3(float.NaN, 0f, 0f)),
                      good = (Action<CharacterController>)(cc => cc.center = Vector3.zero) },
                // The size comes back through the scale the capsule is built with.
                new { name = "radius = 0.5 (", bad = (Action<CharacterController>)(cc => cc.transform.localScale = new Vector3(float.PositiveInfinity, 1f, 1f)),
                      good = (Action<CharacterController>)(cc => cc.transform.localScale = Vector3.one) },
            };
            for (int i = 0; i < cases.Length; ++i)
            {
                var c = cases[i];
                string what = "case " + i + " (" + c.name + ")";
                Vector3 start = new Vector3(20f * i, 80f, 0f);
                CharacterController controller = Made("Walker", start).AddComponent<CharacterController>();
                string said = RenderTestCalls.Logged(() => c.bad(controller));
                StringAssert.Contains("CharacterController." + c.name, said, what + " names what was refused");
                Vector3 before = controller.transform.position;
                controller.Move(new Vector3(1f, 0f, 0f));
                Assert.AreEqual(before, controller.transform.position, what + ": no capsule, no move");
                Assert.AreEqual("", RenderTestCalls.Logged(() => c.bad(controller)), what + ": said once");
                Assert.AreEqual("", RenderTestCalls.Logged(() => c.good(controller)), what + ": a sound size is taken quietly");
                before = controller.transform.position;
                controller.Move(new Vector3(0.25f, 0f, 0f));
                Assert.AreEqual(before.x + 0.25f, controller.transform.position.x, 1e-4f, what + ": it moves again");
            }
        }

        // The refusal reaches a script's log handler while the controller is
        // being built: destroying the controller or its object there at once
        // is refused (the controller lives on), a deferred destroy is not.
        [Test]
        public void ALogHandlerThatDestroysTheRefusedControllerCannotFreeItUnderItsBuild()
        {
            var cases = new[] {
                new { what = "the controller", wholeObject = false, deferred = false },
                new { what = "its game object", wholeObject = true, deferred = false },
                new { what = "the controller, deferred", wholeObject = false, deferred = true },
            };
            foreach (var c in cases)
            {
                CharacterController controller = Made("Walker", new Vector3(0f, 80f, 0f)).AddComponent<CharacterController>();
                Object victim = c.wholeObject ? (Object)controller.gameObject : controller;
                int told = 0;
                Application.RegisterLogCallback((message, stack, type) => {
                    if (!message.StartsWith("CharacterController.") || victim == null)
                        return;
                    ++told;
                    if (c.deferred)
                        Object.DestroyNoDelay(victim);
                    else
                        Object.DestroyImmediateDefault(victim);
                });
                try
                {
                    controller.height = float.NaN;
                }
                finally
                {
                    Application.RegisterLogCallback(null);
                }
                Assert.AreEqual(1, told, c.what + ": the handler heard the refusal");
                Assert.IsTrue(controller != null, c.what + ": the controller outlives its own build");
                controller.height = 2f;
                TestEngine.Frames(1);
                Assert.AreEqual(c.deferred, controller == null, c.what + ": only the deferred destroy is carried out");
            }
        }

        // A spring distance that is no number is refused and the joint keeps
        // what it had; a mesh cooks only within 1e8 of the origin, a larger
        // (or NaN) one is refused with a message and hit by nothing.
        [Test]
        public void NaNSpringDistancesAndFarMeshesAreRefused()
        {
            GameObject body = Made("Body", new Vector3(0f, 30f, 0f));
            body.AddComponent("Rigidbody");
            SpringJoint spring = body.AddComponent<SpringJoint>();
            spring.minDistance = 0.25f;
            spring.maxDistance = 2f;
            var distances = new[] {
                new { name = "maxDistance", set = (Action)(() => spring.maxDistance = float.NaN) },
                new { name = "minDistance", set = (Action)(() => spring.minDistance = float.NaN) },
            };
            foreach (var d in distances)
            {
                StringAssert.Contains("SpringJoint." + d.name + ": a value that is not a number is refused",
                                      RenderTestCalls.Logged(d.set), d.name);
                Assert.AreEqual(2f, spring.maxDistance, d.name);
                Assert.AreEqual(0.25f, spring.minDistance, d.name);
            }
            spring.maxDistance = float.PositiveInfinity;
            Assert.AreEqual(float.PositiveInfinity, spring.maxDistance, "no upper bound is a distance");

            var meshes = new[] {
                new { size = 1f, hit = true },
                new { size = 1e6f, hit = true },
                new { size = 1e9f, hit = false },
                new { size = 1e19f, hit = false },
                new { size = float.NaN, hit = false },
            };
            for (int i = 0; i < meshes.Length; ++i)
            {
                var m = meshes[i];
                Mesh quad = new Mesh();
                float s = m.size;
                quad.vertices = new Vector3[] { new Vector3(-s, 0f, -s), new Vector3(s, 0f, -s), new Vector3(s, 0f, s), new Vector3(-s, 0f, s) };
                quad.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
                Vector3 at = new Vector3(0f, -100f * (i + 1), 0f);
                MeshCollider collider = (MeshCollider)Made("Floor", at).AddComponent("MeshCollider");
                NativeCalls.StartLogCapture();
                string log;
                try { collider.sharedMesh = quad; }
                finally { log = NativeCalls.StopLogCapture(); }
                string name = "size " + m.size;
                Assert.AreEqual(!m.hit, log.Contains("Failed to cook collision data: a vertex lies farther than 1e8 from the origin"), name);
                RaycastHit hit;
                bool struck = Physics.RaycastWithHitAndDistance(at + new Vector3(0.5f, 10f, 0.5f), new Vector3(0f, -1f, 0f), out hit, 20f);
                Assert.AreEqual(m.hit, struck && hit.collider == collider, name);
                Object.DestroyImmediateDefault(collider.gameObject);
            }
        }

        [Test]
        public void DestroyedCollidersThrow()
        {
            GameObject gameObject = Made("Gone", Vector3.zero);
            SphereCollider sphere = (SphereCollider)gameObject.AddComponent("SphereCollider");
            Object.DestroyImmediateDefault(sphere);
            Assert.Throws<NullReferenceException>(() => { float unused = sphere.radius; });
            Assert.Throws<NullReferenceException>(() => { sphere.isTrigger = true; });
        }
    }
}

namespace QortaEngine.Tests
{
    public class PrimitiveApiTests
    {
        [Test]
        public void EachPrimitiveHasItsNameComponentsAndCollider()
        {
            string[] names = { "Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad" };
            string[] colliders = { "SphereCollider", "CapsuleCollider", "CapsuleCollider", "BoxCollider", "MeshCollider", "MeshCollider" };
            for (int type = 0; type < 6; ++type)
            {
                GameObject primitive = GameObject.CreatePrimitive((PrimitiveType)type);
                Assert.IsNotNull(primitive, names[type]);
                Assert.AreEqual(names[type], primitive.name);
                Component[] components = primitive.GetComponents(typeof(Component));
                Assert.AreEqual(4, components.Length, names[type]);
                Assert.AreEqual("Transform", components[0].GetType().Name);
                Assert.AreEqual("MeshFilter", components[1].GetType().Name);
                Assert.AreEqual(colliders[type], components[2].GetType().Name);
                Assert.AreEqual("MeshRenderer", components[3].GetType().Name);
                if (type == 1 || type == 2)
                    Assert.AreEqual(2f, ((CapsuleCollider)components[2]).height, names[type]);
                Object.DestroyNoDelay(primitive);
            }
            Assert.IsNull(GameObject.CreatePrimitive((PrimitiveType)6));
            TestEngine.Frames(1);
        }
    }
}
