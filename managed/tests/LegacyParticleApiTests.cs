// Scripts driving the older particle components: refused arrays, clamped
// setters, the five colour keys, emission counts and particle round trips.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class LegacyParticleApiTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        GameObject Made(string name)
        {
            GameObject gameObject = new GameObject(name);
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
        public void RefusedArraysRaiseAndSettersClamp()
        {
            GameObject gameObject = Made("Puff");
            ParticleEmitter emitter = (ParticleEmitter)gameObject.AddComponent("EllipsoidParticleEmitter");
            ParticleAnimator animator = (ParticleAnimator)gameObject.AddComponent("ParticleAnimator");
            ParticleRenderer renderer = (ParticleRenderer)gameObject.AddComponent("ParticleRenderer");
            Assert.Throws<NullReferenceException>(() => animator.colorAnimation = null);
            QortaException wrong = Assert.Throws<QortaException>(() => animator.colorAnimation = new Color[4]);
            Assert.AreEqual(" Array needs to contain exactly 5 Colors for colorAnimation.", wrong.Message);
            Assert.Throws<NullReferenceException>(() => renderer.uvTiles = null);
            Assert.Throws<NullReferenceException>(() => emitter.particles = null);

            emitter.minSize = -2f;
            Assert.AreEqual(0f, emitter.minSize);
            emitter.rndAngularVelocity = -1f;
            Assert.AreEqual(0f, emitter.rndAngularVelocity);
            renderer.uvAnimationXTile = 0;
            Assert.AreEqual(1, renderer.uvAnimationXTile);
            Assert.AreEqual(0, renderer.uvTiles.Length);

            Color[] keys = animator.colorAnimation;
            Assert.AreEqual(5, keys.Length);
            Assert.AreEqual(10f / 255f, keys[0].a, 1e-6f);
            keys[2] = new Color(float.NaN, 2f, 0.5f, -1f);
            animator.colorAnimation = keys;
            Color back = animator.colorAnimation[2];
            Assert.AreEqual(0f, back.r);
            Assert.AreEqual(1f, back.g);
            Assert.AreEqual(128f / 255f, back.b, 1e-6f);
            Assert.AreEqual(0f, back.a);
        }

        [Test]
        public void EmissionAndParticleRoundTrips()
        {
            ParticleEmitter emitter = (ParticleEmitter)Made("Puff").AddComponent("EllipsoidParticleEmitter");
            emitter.emit = false;
            emitter.minEmission = 2f;
            emitter.maxEmission = 3f;
            emitter.Emit();
            Assert.IsTrue(emitter.particleCount == 2 || emitter.particleCount == 3);
            emitter.ClearParticles();
            emitter.Emit(new Vector3(1f, 2f, 3f), Vector3.zero, 0.5f, 4f, new Color(1f, 0f, 0f, 1f), 90f, 0f);
            emitter.Emit(4);
            Particle[] particles = emitter.particles;
            Assert.AreEqual(5, particles.Length);
            Assert.AreEqual(90f, particles[0].rotation, 1e-4f);
            Assert.AreEqual(4f, particles[0].startEnergy);
            particles[1].energy = 0.25f;
            emitter.particles = particles;
            Particle[] again = emitter.particles;
            Assert.AreEqual(5, again.Length);
            for (int i = 0; i < again.Length; ++i)
            {
                Assert.AreEqual(i == 1 ? 0.25f : particles[i].energy, again[i].energy, "particle " + i);
                Assert.AreEqual(particles[i].position, again[i].position);
            }
        }
    }
}
