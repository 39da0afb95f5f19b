// Values that are not numbers, endless, or past what the engine can hold,
// handed in by scripts: a setter that clamps takes the bound, every other
// refuses the value with an error naming the property and keeps what it had.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class EndlessScriptValueTests
    {
        readonly List<Object> made = new List<Object>();

        T Made<T>(T thing) where T : Object
        {
            made.Add(thing);
            return thing;
        }

        GameObject MadeObject(string name) { return Made(new GameObject(name)); }

        [TearDown]
        public void DestroyMade()
        {
            foreach (Object thing in made)
                if (thing != null)
                    Object.DestroyImmediateDefault(thing);
            made.Clear();
        }

        // One refused or bounded write: the log names the property when it is
        // refused (and says nothing when it is bounded); the read gives kept.
        struct Write
        {
            public string name;
            public Action set;
            public Func<float> read;
            public float kept;
            public bool refused;
        }

        static Write Refused(string name, Action set, Func<float> read, float kept)
        {
            return new Write { name = name, set = set, read = read, kept = kept, refused = true };
        }

        static Write Bounded(string name, Action set, Func<float> read, float bound)
        {
            return new Write { name = name, set = set, read = read, kept = bound, refused = false };
        }

        // A refusal is said once: the same setter refused again, with no value
        // taken in between, keeps its value without a word (a script that
        // hands it NaN every frame does not flood the log).
        static void Check(IEnumerable<Write> writes)
        {
            var said = new HashSet<string>();
            foreach (Write w in writes)
            {
                if (w.refused)
                    RenderTestCalls.RefusedOnce(said, w.name, w.set);
                else
                {
                    Assert.AreEqual("", RenderTestCalls.Logged(w.set), w.name + " takes its bound quietly");
                    said.Remove(w.name);
                }
                Assert.AreEqual(w.kept, w.read(), w.name);
            }
        }

        static bool Finite(float f) { return !float.IsNaN(f) && !float.IsInfinity(f); }

        [Test]
        public void TerrainSizesAndDetailTablesThatCannotBeAreRefused()
        {
            TerrainData data = Made(new TerrainData());
            data.TerrainDataSize = new Vector3(100f, 30f, 100f);
            var sizes = new[] {
                new Vector3(float.NaN, 30f, 100f), new Vector3(100f, float.NaN, 100f), new Vector3(100f, 30f, float.PositiveInfinity),
                new Vector3(-5f, 30f, 100f), new Vector3(100f, -1f, 100f), new Vector3(1e9f, 30f, 100f),
            };
            bool first = true;
            foreach (Vector3 size in sizes)
            {
                string log = RenderTestCalls.Logged(() => data.TerrainDataSize = size);
                if (first)
                    StringAssert.Contains("TerrainData.size (", log, size.ToString());
                else
                    Assert.AreEqual("", log, size + ": refused again, not said again");
                first = false;
                Assert.AreEqual(new Vector3(100f, 30f, 100f), data.TerrainDataSize, size + " leaves the size");
                Assert.IsTrue(Finite(data.GetHeight(3, 4)) && Finite(data.GetInterpolatedHeight(0.5f, 0.5f)), size + ": heights stay numbers");
            }
            data.TerrainDataSize = new Vector3(0f, 0f, 0f);
            Assert.AreEqual(Vector3.zero, data.TerrainDataSize, "a flat, empty terrain is a size");

            data.SetDetailResolution(1024, 16);
            Assert.AreEqual(1024, data.detailResolution);
            var tables = new[] { new { resolution = 80000, perPatch = 8 }, new { resolution = int.MaxValue, perPatch = 1 }, new { resolution = 4097, perPatch = 1000 } };
            foreach (var t in tables)
            {
                string what = "SetDetailResolution(" + t.resolution + ", " + t.perPatch + ")";
                StringAssert.Contains("TerrainData.SetDetailResolution: a detail resolution of " + t.resolution, RenderTestCalls.Logged(() => data.SetDetailResolution(t.resolution, t.perPatch)), what);
                Assert.AreEqual("", RenderTestCalls.Logged(() => data.SetDetailResolution(t.resolution, t.perPatch)), what + " again is not said again");
                Assert.AreEqual(1024, data.detailResolution, what + " leaves the details as they were");
                Assert.AreEqual(16, data.detailResolutionPerPatch, what);
                data.SetDetailResolution(1024, 16); // a table taken: the next refusal is said again
            }
            data.SetDetailResolution(4096, 8);
            Assert.AreEqual(4096, data.detailResolution, "the height map's largest side is a table");
        }

        [Test]
        public void ParticleStartValuesTimesAndRatesMustBeFinite()
        {
            ParticleSystem system = MadeObject("sparks").AddComponent<ParticleSystem>();
            var writes = new List<Write>();
            foreach (float bad in new[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity })
            {
                float v = bad;
                system.startSpeed = 2f; system.startSize = 3f; system.startLifetime = 4f; system.gravityModifier = 0.5f;
                system.emissionRate = 20f; system.startRotation = 1f; system.playbackSpeed = 1.5f; system.startDelay = 0.25f;
                writes.Clear();
                writes.Add(Refused("ParticleSystem.startSpeed", () => system.startSpeed = v, () => system.startSpeed, 2f));
                writes.Add(Refused("ParticleSystem.startSize", () => system.startSize = v, () => system.startSize, 3f));
                writes.Add(Refused("ParticleSystem.startLifetime", () => system.startLifetime = v, () => system.startLifetime, 4f));
                writes.Add(Refused("ParticleSystem.gravityModifier", () => system.gravityModifier = v, () => system.gravityModifier, 0.5f));
                writes.Add(Refused("ParticleSystem.emissionRate", () => system.emissionRate = v, () => system.emissionRate, 20f));
                writes.Add(Refused("ParticleSystem.startRotation", () => system.startRotation = v, () => system.startRotation, 1f));
                writes.Add(Refused("ParticleSystem.playbackSpeed", () => system.playbackSpeed = v, () => system.playbackSpeed, 1.5f));
                writes.Add(Refused("ParticleSystem.startDelay", () => system.startDelay = v, () => system.startDelay, 0.25f));
                Check(writes);
            }
            system.startDelay = 0f;
            system.Simulate(0.5f, true, true);
            float time = system.time;
            Assert.IsTrue(Finite(time) && time > 0f, "a finite simulation moves the clock");
            var times = new[] {
                new { name = "ParticleSystem.time", call = (Action)(() => system.time = float.NaN) },
                new { name = "ParticleSystem.time", call = (Action)(() => system.time = float.PositiveInfinity) },
                new { name = "ParticleSystem.Simulate", call = (Action)(() => system.Simulate(float.NaN, true, true)) },
                new { name = "ParticleSystem.Simulate", call = (Action)(() => system.Simulate(float.NegativeInfinity, true, true)) },
                new { name = "ParticleSystem.Simulate", call = (Action)(() => system.Simulate(float.PositiveInfinity, false, false)) },
            };
            var saidTimes = new HashSet<string>();
            foreach (var t in times)
            {
                RenderTestCalls.RefusedOnce(saidTimes, t.name, t.call);
                Assert.AreEqual(time, system.time, t.name + " leaves the clock");
            }
            system.EmitCount(5);
            var particles = new ParticleSystem.Particle[8];
            int count = system.GetParticles(particles);
            Assert.Greater(count, 0);
            for (int i = 0; i < count; ++i)
                Assert.IsTrue(Finite(particles[i].size) && Finite(particles[i].velocity.x + particles[i].velocity.y + particles[i].velocity.z), "particle " + i);
        }

        static int Count(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length))
                ++count;
            return count;
        }

        // A script that hands a setter NaN every frame is told once per object,
        // and told again once the setter took a value and is refused anew.
        [Test]
        public void ARefusalEveryFrameIsSaidOncePerObjectUntilAValueIsTaken()
        {
            var wheels = new WheelCollider[2];
            for (int i = 0; i < wheels.Length; ++i)
            {
                GameObject car = MadeObject("car " + i);
                car.AddComponent("Rigidbody");
                wheels[i] = (WheelCollider)car.AddComponent("WheelCollider");
            }
            WheelCollider front = wheels[0], back = wheels[1];
            front.radius = 0.5f;
            back.radius = 0.5f;
            const string name = "WheelCollider.radius: ";
            Assert.AreEqual(1, Count(RenderTestCalls.Logged(() => {
                for (int frame = 0; frame < 5; ++frame)
                    front.radius = float.NaN;
            }), name), "five frames of NaN, one message");
            Assert.AreEqual(1, Count(RenderTestCalls.Logged(() => back.radius = float.NaN), name), "another wheel has its own");
            Assert.AreEqual(0, Count(RenderTestCalls.Logged(() => front.radius = float.PositiveInfinity), name), "still refused, not said again");
            front.radius = 0.75f;
            Assert.AreEqual(1, Count(RenderTestCalls.Logged(() => front.radius = float.NaN), name), "refused anew after a value was taken");
            Assert.AreEqual(0.75f, front.radius);
            Assert.AreEqual(0.5f, back.radius);

            // Animation states are no objects: each is told on its own, and one
            // that takes a time every frame does not make another say it again.
            Animation animation = MadeObject("walker").AddComponent<Animation>();
            foreach (string clipName in new[] { "walk", "run" })
            {
                AnimationClip clip = Made(new AnimationClip());
                clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 2, 1));
                animation.AddClip(clip, clipName);
            }
            AnimationState walk = animation["walk"], run = animation["run"];
            const string timeName = "AnimationState.time: ";
            Assert.AreEqual(1, Count(RenderTestCalls.Logged(() => {
                for (int frame = 0; frame < 5; ++frame)
                {
                    walk.time = float.NaN;
                    run.time = 0.1f * frame;
                }
            }), timeName), "the state refused every frame is told once, though the other takes a time every frame");
            Assert.AreEqual(1, Count(RenderTestCalls.Logged(() => run.time = float.NaN), timeName), "the other is told on its own");
        }

        [Test]
        public void WheelSizesAndAnimationTimesMustBeFinite()
        {
            GameObject car = MadeObject("car");
            car.AddComponent("Rigidbody");
            WheelCollider wheel = (WheelCollider)car.AddComponent("WheelCollider");
            wheel.radius = 0.5f;
            wheel.mass = 20f;

            GameObject walker = MadeObject("walker");
            Animation animation = walker.AddComponent<Animation>();
            AnimationClip clip = Made(new AnimationClip());
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 2, 1));
            animation.AddClip(clip, "walk");
            AnimationState state = animation["walk"];
            state.normalizedTime = 0.125f;
            state.time = 0.5f;

            var writes = new List<Write>();
            foreach (float bad in new[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity })
            {
                float v = bad;
                writes.Add(Refused("WheelCollider.radius", () => wheel.radius = v, () => wheel.radius, 0.5f));
                writes.Add(Refused("WheelCollider.mass", () => wheel.mass = v, () => wheel.mass, 20f));
                writes.Add(Refused("AnimationState.time", () => state.time = v, () => state.time, 0.5f));
                writes.Add(Refused("AnimationState.normalizedTime", () => state.normalizedTime = v, () => state.time, 0.5f));
            }
            // Finite, but endless once times the length.
            writes.Add(Refused("AnimationState.normalizedTime", () => state.normalizedTime = 3e38f, () => state.time, 0.5f));
            Check(writes);
            state.enabled = true;
            state.weight = 1f;
            animation.SampleNow();
            Assert.AreEqual(0.25f, walker.transform.localPosition.x, 1e-5f, "the transform is animated at the kept time");
        }

        [Test]
        public void AudioSettingsTakeTheirBoundsOrRefuseNaN()
        {
            AudioSource source = MadeObject("speaker").AddComponent<AudioSource>();
            source.pan = 0.5f; source.panLevel = 0.5f; source.spread = 90f; source.dopplerLevel = 2f;
            source.minDistance = 2f; source.maxDistance = 50f;
            var writes = new List<Write> {
                Refused("AudioSource.pan", () => source.pan = float.NaN, () => source.pan, 0.5f),
                Refused("AudioSource.panLevel", () => source.panLevel = float.NaN, () => source.panLevel, 0.5f),
                Refused("AudioSource.spread", () => source.spread = float.NaN, () => source.spread, 90f),
                Refused("AudioSource.dopplerLevel", () => source.dopplerLevel = float.NaN, () => source.dopplerLevel, 2f),
                Refused("AudioSource.minDistance", () => source.minDistance = float.NaN, () => source.minDistance, 2f),
                Refused("AudioSource.minDistance", () => source.minDistance = float.PositiveInfinity, () => source.minDistance, 2f),
                Refused("AudioSource.maxDistance", () => source.maxDistance = float.NaN, () => source.maxDistance, 50f),
                Refused("AudioSource.maxDistance", () => source.maxDistance = float.PositiveInfinity, () => source.maxDistance, 50f),
                // The clamped ones take the bound an endless value goes to.
                Bounded("AudioSource.pan", () => source.pan = float.PositiveInfinity, () => source.pan, 1f),
                Bounded("AudioSource.pan", () => source.pan = float.NegativeInfinity, () => source.pan, -1f),
                Bounded("AudioSource.panLevel", () => source.panLevel = float.PositiveInfinity, () => source.panLevel, 1f),
                Bounded("AudioSource.spread", () => source.spread = float.PositiveInfinity, () => source.spread, 360f),
                Bounded("AudioSource.dopplerLevel", () => source.dopplerLevel = float.PositiveInfinity, () => source.dopplerLevel, 5f),
            };
            Check(writes);

            float savedRate = Network.sendRate;
            try
            {
                Check(new[] { Refused("Network.sendRate", () => Network.sendRate = float.NaN, () => Network.sendRate, savedRate) });
                Network.sendRate = float.PositiveInfinity;
                Assert.AreEqual(float.PositiveInfinity, Network.sendRate, "an endless rate sends every frame");
            }
            finally
            {
                Network.sendRate = savedRate;
            }
        }

        // Every source is mixed through the listener's gain: a huge finite one
        // is refused, so the spectrum of the mix stays numbers.
        [Test]
        public void AHugeListenerVolumeIsRefusedAndTheSpectrumStaysNumbers()
        {
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            float saved = AudioListener.volume;
            AudioClip clip = null;
            AudioSource source = null;
            try
            {
                int rate = AudioSettings.outputSampleRate;
                clip = AudioClip.Create("tone", 4410, 1, rate, false, false);
                float[] samples = new float[4410];
                for (int i = 0; i < samples.Length; ++i)
                    samples[i] = 0.5f * (float)Math.Sin(2.0 * Math.PI * 1000.0 * i / rate);
                clip.SetData(samples, 0);
                source = new GameObject("tone").AddComponent<AudioSource>();
                source.clip = clip;
                source.loop = true;
                AudioListener.volume = 1f;
                source.PlayNoDelay();
                foreach (float huge in new[] { 3e38f, float.MaxValue, 1e7f })
                {
                    string log = RenderTestCalls.Logged(() => AudioListener.volume = huge);
                    StringAssert.Contains("AudioListener.volume: ", log, huge.ToString());
                    Assert.AreEqual("", RenderTestCalls.Logged(() => AudioListener.volume = huge), huge + " again is not said again");
                    Assert.AreEqual(1f, AudioListener.volume, huge + " leaves the volume");
                    AudioListener.volume = 1f;
                }
                AudioListener.volume = 2f;
                Assert.AreEqual(2f, AudioListener.volume, "a gain above 1 is still a volume");
                AudioListener.GetSpectrumData(256, 0, 5);
                MicrophoneTestCalls.RenderAudio(8192);
                float loudest = 0f;
                foreach (float band in AudioListener.GetSpectrumData(256, 0, 5))
                {
                    Assert.IsTrue(Finite(band), "every band is a number");
                    loudest = Math.Max(loudest, band);
                }
                Assert.Greater(loudest, 0f, "the tone is in the mix");
            }
            finally
            {
                AudioListener.volume = saved;
                if (source != null)
                    Object.DestroyImmediateDefault(source.gameObject);
                if (clip != null)
                    Object.DestroyImmediateDefault(clip);
                DeviceTestCalls.UseOfflineAudio(false);
            }
        }

        [Test]
        public void TextMeshSizesAndSpritePivotsMustBeFinite()
        {
            TextMesh text = MadeObject("label").AddComponent<TextMesh>();
            text.characterSize = 2f; text.lineSpacing = 1.5f; text.tabSize = 8f; text.offsetZ = 0.25f;
            var writes = new List<Write>();
            foreach (float bad in new[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity })
            {
                float v = bad;
                writes.Add(Refused("TextMesh.characterSize", () => text.characterSize = v, () => text.characterSize, 2f));
                writes.Add(Refused("TextMesh.lineSpacing", () => text.lineSpacing = v, () => text.lineSpacing, 1.5f));
                writes.Add(Refused("TextMesh.tabSize", () => text.tabSize = v, () => text.tabSize, 8f));
                writes.Add(Refused("TextMesh.offsetZ", () => text.offsetZ = v, () => text.offsetZ, 0.25f));
            }
            Check(writes);

            Texture2D texture = Made(RenderTestCalls.NewTexture(64, 32));
            var pivots = new[] {
                new { pivot = new Vector2(float.NaN, 0.5f), made = false },
                new { pivot = new Vector2(0.5f, float.PositiveInfinity), made = false },
                new { pivot = new Vector2(1e38f, 0.5f), made = false },
                new { pivot = new Vector2(-3e37f, 0.5f), made = false },
                new { pivot = new Vector2(2f, -1f), made = true },
                new { pivot = new Vector2(100f, 0f), made = true },
            };
            foreach (var p in pivots)
            {
                string what = "pivot " + p.pivot.x + ", " + p.pivot.y;
                if (!p.made)
                {
                    var error = Assert.Throws<ArgumentException>(() => Sprite.CreateWithPivot(texture, new Rect(0, 0, 64, 32), p.pivot), what);
                    StringAssert.StartsWith("Could not create sprite with pivot (", error.Message, what);
                    continue;
                }
                Sprite sprite = Made(Sprite.CreateWithPivot(texture, new Rect(0, 0, 64, 32), p.pivot));
                Bounds bounds = sprite.bounds;
                Assert.IsTrue(Finite(bounds.center.x + bounds.center.y) && Finite(bounds.extents.x + bounds.extents.y), what + " has finite bounds");
                Assert.AreEqual(0.32f, bounds.extents.x, 1e-3f, what);
            }
        }
    }
}
