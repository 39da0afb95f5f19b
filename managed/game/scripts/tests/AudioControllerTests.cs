// The audio controller made from its prefab over the offline audio kit: the
// switches and their preferences, plays by name, fades step by step, the
// ducking for ads, and the clip library's forwarding.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using AnalyticsKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        // Null unless the audio kit runs (DeviceTestCalls.UseOfflineAudio).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AudioClip NewToneClip();
        // The volume scales of the source's one-shots still playing, oldest first.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float[] OneShotVolumes(AudioSource source);
    }

    static partial class DeviceTestCalls
    {
        // An audio manager whose kit renders nowhere (on), or none (off); true when the kit runs.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool UseOfflineAudio(bool on);
    }
}

namespace GameScripts.Tests
{
    [TestFixture]
    public class AudioControllerTests
    {
        AudioController prefab;
        AudioClip first, second;
        readonly List<Object> made = new List<Object>();

        [SetUp]
        public void MakePrefab()
        {
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            PlayerPrefs.DeleteAll();
            AnalyticsAgent.Clear();
            TestEngine.ClearResources();
            prefab = (AudioController)TestEngine.AddResourcePrefab(AudioController.prefabPath, new[] { typeof(AudioController) })
                .GetComponent(typeof(AudioController));
            first = TestEngine.NewToneClip();
            second = TestEngine.NewToneClip();
        }

        [TearDown]
        public void Clear()
        {
            if (AudioController.instance != null)
                Object.DestroyImmediateDefault(AudioController.instance.gameObject);
            foreach (Object gone in made)
                if (gone != null)
                    Object.DestroyImmediateDefault(gone);
            made.Clear();
            AudioController.fadingIn.Clear();
            AudioController.fadingOut.Clear();
            Object.DestroyImmediateDefault(first);
            Object.DestroyImmediateDefault(second);
            TestEngine.ClearResources();
            PlayerPrefs.DeleteAll();
            DeviceTestCalls.UseOfflineAudio(false);
        }

        // A controller built in the scene with its clip lists, awake when it returns.
        static AudioController SceneController(List<NamedClip> music, List<NamedClip> sound = null)
        {
            GameObject holder = new GameObject("audio");
            holder.SetActive(false);
            AudioController controller = holder.AddComponent<AudioController>();
            controller.musicClipList = music;
            controller.soundClipList = sound ?? new List<NamedClip>();
            holder.SetActive(true);
            return controller;
        }

        // The controller's and the library's own warnings (the engine warns of sources without clips).
        static int Warnings(LogRecord log)
        {
            return log.Lines.FindAll(l => l.StartsWith("Warning: Audio") || l.StartsWith("Warning: ClipLibrary")).Count;
        }

        AudioSource Source()
        {
            GameObject speaker = new GameObject("speaker");
            made.Add(speaker);
            return speaker.AddComponent<AudioSource>();
        }

        // -1: nothing stored.
        [TestCase(-1, -1, true, true)]
        [TestCase(0, 1, false, true)]
        [TestCase(1, 0, true, false)]
        public void InstanceComesFromThePrefabWithItsClipsAndTheStoredSwitches(int music, int sound, bool musicOn, bool soundOn)
        {
            if (music >= 0)
                PlayerPrefs.SetIntOrThrow(AudioController.MusicPreference, music);
            if (sound >= 0)
                PlayerPrefs.SetIntOrThrow(AudioController.SoundPreference, sound);
            AudioController.musicOn = !musicOn;
            AudioController.soundOn = !soundOn;
            prefab.musicClipList = new List<NamedClip> { new NamedClip { name = "theme", clip = first } };
            prefab.soundClipList = new List<NamedClip> { new NamedClip { name = "pop", clip = second }, new NamedClip { name = "tick" } };
            AudioController controller = AudioController.Instance();
            Assert.IsNotNull(controller);
            Assert.AreNotSame(prefab, controller);
            Assert.AreSame(controller, AudioController.Instance());
            Assert.AreEqual(new[] { musicOn, soundOn }, new[] { AudioController.musicOn, AudioController.soundOn });
            Assert.AreEqual(!musicOn, controller.musicSource.mute);
            Assert.AreNotSame(controller.musicSource, controller.soundSource);
            // The clone's own records, naming the prefab's clips.
            Assert.AreNotSame(prefab.musicClipList[0], controller.musicClipList[0]);
            Assert.AreSame(first, AudioController.musicClips["theme"]);
            Assert.AreSame(second, AudioController.soundClips["pop"]);
            Assert.IsTrue(AudioController.soundClips.ContainsKey("tick") && AudioController.soundClips["tick"] == null);
        }

        [Test]
        public void WithoutThePrefabThereIsNoControllerAndNothingPlays()
        {
            TestEngine.ClearResources();
            using (LogRecord log = new LogRecord())
            {
                Assert.IsNull(AudioController.Instance());
                AudioController.PlayMusic(first);
                AudioController.ToggleMusic();
                Assert.IsTrue(log.Any("no controller prefab"));
            }
        }

        [Test]
        public void ASecondControllerRemovesItself()
        {
            AudioController controller = AudioController.Instance();
            using (LogRecord log = new LogRecord())
            {
                Assert.Throws<ArgumentException>(() => TestEngine.AddScript<AudioController>("second"));
                Assert.AreEqual(1, Warnings(log));
            }
            Assert.AreSame(controller, AudioController.Instance());
        }

        [TestCase(true, AudioController.MusicPreference, AudioController.MusicTurnedOffEvent, AudioController.MusicTurnedOnEvent)]
        [TestCase(false, AudioController.SoundPreference, AudioController.SoundTurnedOffEvent, AudioController.SoundTurnedOnEvent)]
        public void TogglingTwiceComesBackAndReportsBothWays(bool music, string preference, string offEvent, string onEvent)
        {
            AudioController controller = AudioController.Instance();
            int toggled = 0;
            Action heard = () => ++toggled;
            AudioController.OnMusicToggled += heard;
            AudioController.OnSoundToggled += heard;
            List<bool> states = new List<bool>();
            List<int> stored = new List<int>();
            try
            {
                for (int i = 0; i < 2; ++i)
                {
                    if (music)
                        AudioController.ToggleMusic();
                    else
                        AudioController.ToggleSound();
                    states.Add(music ? AudioController.musicOn : AudioController.soundOn);
                    stored.Add(PlayerPrefs.GetInt(preference, -1));
                    if (music)
                        Assert.AreEqual(!AudioController.musicOn, controller.musicSource.mute);
                }
            }
            finally
            {
                AudioController.OnMusicToggled -= heard;
                AudioController.OnSoundToggled -= heard;
            }
            Assert.AreEqual(new[] { false, true }, states.ToArray());
            Assert.AreEqual(new[] { 0, 1 }, stored.ToArray());
            Assert.AreEqual(2, toggled);
            Assert.AreEqual(new[] { offEvent, onEvent }, AnalyticsAgent.events.ConvertAll(e => e.name).ToArray());
        }

        [Test]
        public void PlaysCarryTheSwitchesAndUnknownNamesPlayNothing()
        {
            AudioController controller = SceneController(new List<NamedClip> { new NamedClip { name = "theme", clip = first } },
                                                         new List<NamedClip> { new NamedClip { name = "pop", clip = second } });
            Assert.AreSame(controller, AudioController.Instance());
            AudioController.SetMusicOff(true);
            AudioController.ToggleSound();
            AudioController.PlayMusicByName("theme");
            AudioController.PlaySoundByName("pop");
            Assert.AreSame(first, controller.musicSource.clip);
            Assert.IsTrue(controller.musicSource.isPlaying);
            Assert.IsTrue(controller.musicSource.mute);
            Assert.IsTrue(controller.soundSource.mute);
            CollectionAssert.AreEqual(new[] { 1f }, TestEngine.OneShotVolumes(controller.soundSource));

            AudioController.StopMusic();
            Assert.IsFalse(controller.musicSource.isPlaying);
            using (LogRecord log = new LogRecord())
            {
                AudioController.PlayMusicByName("pop");
                AudioController.PlaySoundByName("theme");
                AudioController.PlaySoundByNameOn("pop", null);
                AudioController.PlayMusicOn(second, null);
                Assert.AreEqual(3, Warnings(log));
            }
            Assert.IsFalse(controller.musicSource.isPlaying);
            Assert.AreSame(first, controller.musicSource.clip);
            Assert.AreEqual(1, TestEngine.OneShotVolumes(controller.soundSource).Length);
            AudioController.RestartMusic();
            Assert.IsTrue(controller.musicSource.isPlaying);
        }

        [Test]
        public void ADuplicateNameWarnsAndTheFirstStays()
        {
            AudioController controller;
            using (LogRecord log = new LogRecord())
            {
                controller = SceneController(new List<NamedClip> { new NamedClip { name = "theme", clip = first },
                                                                   new NamedClip { name = "theme", clip = second } });
                Assert.AreEqual(1, Warnings(log));
                Assert.IsTrue(log.Any("theme at position 1"));
            }
            AudioController.PlayMusicByName("theme");
            Assert.AreSame(first, controller.musicSource.clip);
        }

        [Test]
        public void FadingInASourceThatFadesOutRestartsItAndRisesInSteps()
        {
            AudioController.Instance();
            AudioSource source = Source();
            source.clip = first;
            source.volume = 0.7f;
            source.PlayNoDelay();
            AudioController.FadeOut(source);
            TestEngine.Frames(1);
            Assert.AreEqual(0.65f, source.volume, 1e-6f);

            AudioController.FadeIn(source, second);
            Assert.AreEqual(new[] { true, false }, new[] { AudioController.fadingIn.Contains(source), AudioController.fadingOut.Contains(source) });
            Assert.AreSame(second, source.clip);
            Assert.AreEqual(0f, source.volume);
            Assert.IsTrue(source.loop);
            Assert.IsTrue(source.isPlaying);

            int updates = 0;
            while (source.volume != 1f && updates < 30)
            {
                float before = source.volume;
                TestEngine.Frames(1);
                ++updates;
                Assert.That(source.volume - before, Is.GreaterThan(0f).And.LessThanOrEqualTo(AudioController.FadeStep + 1e-6f));
            }
            Assert.That(updates, Is.InRange(20, 21));
            Assert.IsTrue(AudioController.fadingIn.Contains(source), "it leaves at the update that finds it full");
            TestEngine.Frames(1);
            Assert.IsFalse(AudioController.fadingIn.Contains(source));
            Assert.AreEqual(1f, source.volume);
        }

        [Test]
        public void AFadeOutEndsAtSilenceStillPlayingAndADestroyedSourceLeavesItsList()
        {
            AudioController.Instance();
            AudioSource source = Source(), gone = Source();
            AudioController.FadeIn(source, first);
            AudioController.FadeIn(gone, first);
            AudioController.FadeOut(source);
            AudioController.FadeOut(source);
            source.volume = 0.03f;
            Object.DestroyImmediateDefault(gone.gameObject);
            TestEngine.Frames(1);
            Assert.AreEqual(0, AudioController.fadingIn.Count);
            Assert.AreEqual(1, AudioController.fadingOut.Count);
            TestEngine.Frames(1);
            Assert.AreEqual(0, AudioController.fadingOut.Count);
            Assert.IsTrue(source.isPlaying);
        }

        [Test]
        public void ASecondFadeInKeepsTheClip()
        {
            AudioController.Instance();
            AudioSource source = Source();
            AudioController.FadeIn(source, first);
            TestEngine.Frames(3);
            float volume = source.volume;
            AudioController.FadeIn(source, second);
            Assert.AreSame(first, source.clip);
            Assert.AreEqual(volume, source.volume);
            Assert.AreEqual(1, AudioController.fadingIn.Count);
        }

        [TestCase(0f, 0f)]
        [TestCase(0.3f, 0.2f)]
        [TestCase(1f, 1f)]
        public void AnAdDucksBothSourcesAndTheEndSetsTheirVolumes(float music, float sound)
        {
            AudioController controller = AudioController.Instance();
            controller.musicSource.volume = music;
            controller.soundSource.volume = sound;
            ClipLibrary.MuteForAd();
            Assert.AreEqual(new[] { 0f, 0f }, new[] { controller.musicSource.volume, controller.soundSource.volume });
            ClipLibrary.UnmuteAfterAd();
            Assert.AreEqual(new[] { 0.5f, 1f }, new[] { controller.musicSource.volume, controller.soundSource.volume });
        }

        [Test]
        public void TheClipLibraryForwardsByName()
        {
            AudioController controller = AudioController.Instance();
            ClipLibrary library = TestEngine.AddScript<ClipLibrary>("library");
            made.Add(library.gameObject);
            library.clips.Add(new NamedClip { name = "pop", clip = first });
            library.clips.Add(new NamedClip { name = "pop", clip = second });
            library.firstMusic = first;
            library.secondMusic = second;
            using (LogRecord log = new LogRecord())
            {
                TestEngine.Frames(1);
                Assert.IsTrue(log.Any("pop at position 1"));
                Assert.AreEqual(0, Warnings(log));
            }
            Assert.AreSame(library, ClipLibrary.instance);
            Assert.AreSame(first, controller.musicSource.clip, "the scene's music starts with it");
            ClipLibrary.PlaySecondMusic();
            Assert.AreSame(second, controller.musicSource.clip);
            ClipLibrary.PlaySound("pop");
            using (LogRecord log = new LogRecord())
            {
                ClipLibrary.PlaySound("missing");
                Assert.AreEqual(1, Warnings(log));
            }
            CollectionAssert.AreEqual(new[] { 1f }, TestEngine.OneShotVolumes(controller.soundSource));
            AudioSource source = Source();
            ClipLibrary.FadeInByName(source, "pop");
            Assert.AreSame(first, source.clip);
            ClipLibrary.FadeOut(source);
            Assert.IsTrue(AudioController.fadingOut.Contains(source));
        }
    }
}
