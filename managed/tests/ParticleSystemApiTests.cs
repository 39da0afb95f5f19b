// Scripts driving particle systems through the managed API: emission by
// count and by record, the particle array in and out, the settings and
// their conversions, the child systems of the with-children controls and a
// destroyed system.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ParticleSystemApiTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        // A system that emits nothing on its own, stopped.
        ParticleSystem Silent(string name)
        {
            GameObject gameObject = new GameObject(name);
            made.Add(gameObject);
            ParticleSystem system = gameObject.AddComponent<ParticleSystem>();
            system.StopWithChildren();
            system.ClearWithChildren();
            system.emissionRate = 0f;
            system.startLifetime = 0.1f;
            return system;
        }

        static ParticleSystem.Particle Record(float lifetime, float startLifetime, float x)
        {
            ParticleSystem.Particle p = new ParticleSystem.Particle();
            p.position = new Vector3(x, 0f, 0f);
            p.size = 1f;
            p.lifetime = lifetime;
            p.startLifetime = startLifetime;
            p.color = new Color32(255, 255, 255, 255);
            return p;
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
        public void EmitByCountPlaysAStoppedSystemWithoutItsOwnEmission()
        {
            ParticleSystem system = Silent("count");
            system.EmitCount(0);
            system.EmitCount(-3);
            Assert.AreEqual(0, system.particleCount);
            system.EmitCount(5);
            Assert.AreEqual(5, system.particleCount);
            Assert.IsTrue(system.isPlaying);
            TestEngine.Frames(10, 0.05);
            Assert.AreEqual(0, system.particleCount);
            Assert.IsFalse(system.isPlaying);
        }

        [Test]
        public void RecordsInAndOut()
        {
            ParticleSystem system = Silent("records");
            // The lifetime is limited to the start lifetime.
            system.EmitParticle(Record(5f, 2f, 0f));
            ParticleSystem.Particle[] one = new ParticleSystem.Particle[1];
            Assert.AreEqual(1, system.GetParticles(one));
            Assert.AreEqual(2f, one[0].lifetime);
            system.EmitParticle(Record(0f, 2f, 0f));
            Assert.AreEqual(1, system.particleCount);

            for (int i = 1; i < 25; i++)
                system.EmitParticle(Record(1f, 1f, i));
            ParticleSystem.Particle[] ten = new ParticleSystem.Particle[10];
            Assert.AreEqual(10, system.GetParticles(ten));
            Assert.AreEqual(9f, ten[9].position.x);
            Assert.AreEqual(1f, ten[0].axisOfRotation.y, "a particle that had no axis reads (0, 1, 0)");

            // A dead second record: the third takes its slot.
            ParticleSystem.Particle[] three = { Record(1f, 1f, 1f), Record(-1f, 1f, 2f), Record(1f, 1f, 3f) };
            system.SetParticles(three, -1);
            Assert.AreEqual(2, system.particleCount);
            ParticleSystem.Particle[] back = new ParticleSystem.Particle[5];
            Assert.AreEqual(2, system.GetParticles(back));
            Assert.AreEqual(3f, back[1].position.x);
            system.SetParticles(three, 99);
            Assert.AreEqual(2, system.particleCount);
            system.SetParticles(three, 1);
            Assert.AreEqual(1, system.particleCount);

            // One emitted by its parts always has seed 5.
            system.EmitOne(new Vector3(0f, 0f, 0f), new Vector3(0f, 1f, 0f), 1f, 1f, new Color32(1, 2, 3, 4));
            ParticleSystem.Particle[] two = new ParticleSystem.Particle[2];
            system.GetParticles(two);
            Assert.AreEqual(5u, two[1].randomSeed);
        }

        [Test]
        public void HostileArraysAndCountsChangeNothingOrStayInRange()
        {
            ParticleSystem system = Silent("hostile");
            system.EmitParticle(Record(1f, 1f, 0f));
            Assert.AreEqual(0, system.GetParticles(null));
            Assert.AreEqual(0, system.GetParticles(new ParticleSystem.Particle[0]));
            system.SetParticles(null, 5);
            Assert.AreEqual(1, system.particleCount);
            system.SetParticles(new ParticleSystem.Particle[0], int.MinValue);
            Assert.AreEqual(0, system.particleCount);
            Assert.AreEqual(0, system.GetCollisionEvents(system.gameObject, null));
            Assert.Throws<NullReferenceException>(() => system.GetCollisionEvents(null, new ParticleCollisionEvent[4]));
            system.maxParticles = -5;
            Assert.AreEqual(0, system.maxParticles);
            system.maxParticles = int.MaxValue;
            Assert.AreEqual(1000000, system.maxParticles);
        }

        [Test]
        public void SettingsAndTheirConversions()
        {
            ParticleSystem system = Silent("settings");
            system.startColor = new Color(1.2f, 0.5f, -1f, float.NaN);
            Color c = system.startColor;
            Assert.AreEqual(1f, c.r);
            Assert.AreEqual(128f / 255f, c.g, 1e-7f);
            Assert.AreEqual(0f, c.b);
            Assert.AreEqual(0f, c.a);

            system.simulationSpace = ParticleSimulationFrame.World;
            Assert.AreEqual(ParticleSimulationFrame.World, system.simulationSpace);
            system.randomSeed = 5u;
            Assert.AreEqual(5u, system.randomSeed);
            system.emissionRate = 30f;
            Assert.AreEqual(30f, system.emissionRate);

            ParticleSystem.Particle p = new ParticleSystem.Particle();
            p.rotation = 180f;
            Assert.AreEqual(180f, p.rotation);
            p.randomValue = 1f;
            Assert.AreEqual(0x3F800000u, p.randomSeed);
            // 180 degrees are stored as the float 0x40490FDB radians.
            p.lifetime = p.startLifetime = 1f;
            system.EmitParticle(p);
            ParticleSystem.Particle[] back = new ParticleSystem.Particle[1];
            system.GetParticles(back);
            back[0].randomValue = 0f;
            back[0].angularVelocity = 0f;
            Assert.AreEqual(180f, back[0].rotation);
        }

        [Test]
        public void WithChildrenSkipsASubtreeWithoutASystem()
        {
            ParticleSystem root = Silent("root");
            GameObject child = new GameObject("child");
            child.transform.parent = root.transform;
            ParticleSystem grandchild = Silent("grandchild");
            grandchild.transform.parent = child.transform;
            root.EmitCount(1);
            grandchild.EmitCount(1);
            root.Clear(true);
            Assert.AreEqual(0, root.particleCount);
            Assert.AreEqual(1, grandchild.particleCount, "the child without a system hides its subtree");
            Assert.IsTrue(root.IsAlive(true) == root.IsAlive(false));
        }

        [Test]
        public void ADestroyedSystemRaisesNullReference()
        {
            ParticleSystem system = Silent("gone");
            Object.DestroyImmediateDefault(system);
            Assert.Throws<NullReferenceException>(() => system.EmitCount(1));
            Assert.Throws<NullReferenceException>(() => { int n = system.particleCount; });
            Assert.Throws<NullReferenceException>(() => system.Play(true));
        }
    }
}
