// The typewriter: the cadence of characters with pauses after sentence ends
// and line breaks, inline codes going out with the next character, a held
// layout, fading chunks and the finished handlers.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class TypewriterTests : UniformFontKit
    {
        int finished;

        // The effect's first tick runs on the next frame.
        TypewriterEffect Typing(string text, bool codes = false)
        {
            UITextWidget label = Add<UITextWidget>("Story");
            label.fontAsset = font;
            label.parseMarkup = codes;
            label.width = 400;
            label.height = 200;
            label.sourceText = text;
            TypewriterEffect effect = label.gameObject.AddComponent<TypewriterEffect>();
            finished = 0;
            EventHandlerRef.AddCallback(effect.finishedHandlers, () => ++finished);
            return effect;
        }

        static string Shown(TypewriterEffect effect) { return effect.FindComponentTyped<UITextWidget>().sourceText; }

        // Times after the first character's tick, in between the due times:
        // H at 0, i at 0.05, the stop at 0.1, the break 0.05 + 0.3 later,
        // a 0.05 + 0.5 after the break, b 0.05 after a.
        [Test]
        public void CharactersKeepTheirCadenceWithPausesAfterStopsAndBreaks()
        {
            TypewriterEffect effect = Typing("Hi.\nab");
            effect.punctuationPause = 0.3f;
            effect.lineBreakPause = 0.5f;
            double[] steps = { 0.02, 0.025, 0.05, 0.05, 0.3, 0.05, 0.5, 0.05, 0.05 };
            string[] shown = { "H", "H", "Hi", "Hi.", "Hi.", "Hi.\n", "Hi.\n", "Hi.\na", "Hi.\nab" };
            for (int i = 0; i < steps.Length; ++i)
            {
                TestEngine.Frames(1, steps[i]);
                Assert.AreEqual(shown[i], Shown(effect), "step " + i);
            }
            Assert.AreEqual(1, finished);
            Assert.IsFalse(effect.IsRunning);
        }

        [Test]
        public void AStopBetweenDigitsGetsNoPauseAndARateBelowOneIsOne()
        {
            TypewriterEffect effect = Typing("1.5");
            effect.punctuationPause = 1f;
            TestEngine.Frames(1, 0.02);
            TestEngine.Frames(2, 0.06);
            Assert.AreEqual("1.5", Shown(effect));

            TypewriterEffect slow = Typing("ab");
            slow.revealRate = 0;
            TestEngine.Frames(1, 0.02);
            Assert.AreEqual(1, slow.revealRate);
            TestEngine.Frames(1, 0.9);
            Assert.AreEqual("a", Shown(slow));
            TestEngine.Frames(1, 0.2);
            Assert.AreEqual("ab", Shown(slow));
        }

        [Test]
        public void CodesGoOutWithTheNextCharacterAndAHeldLayoutHidesTheRest()
        {
            TypewriterEffect effect = Typing("[ff0000]ab[-]", true);
            TestEngine.Frames(1, 0.02);
            Assert.AreEqual("[ff0000]a", Shown(effect));
            // A code at the very end goes out as the last step.
            TestEngine.Frames(3, 0.06);
            Assert.AreEqual("[ff0000]ab[-]", Shown(effect));
            Assert.AreEqual(1, finished);

            TypewriterEffect held = Typing("abc", true);
            held.holdLayout = true;
            TestEngine.Frames(1, 0.02);
            Assert.AreEqual("a[00]bc", Shown(held));
            TestEngine.Frames(1, 0.06);
            Assert.AreEqual("ab[00]c", Shown(held));
        }

        // One chunk fading over 0.5 s at 0.1 s frames: 0.2 more each frame,
        // gone on the fifth, the handlers on the sixth.
        [Test]
        public void AChunkFadesInAndTheHandlersRunTheFrameAfter()
        {
            TypewriterEffect effect = Typing("a", true);
            effect.fadeDuration = 0.5f;
            string[] shown = { "[33]a", "[66]a", "[99]a", "[cc]a", "a", "a" };
            for (int i = 0; i < shown.Length; ++i)
            {
                TestEngine.Frames(1, 0.1);
                Assert.AreEqual(shown[i], Shown(effect).ToLowerInvariant(), "frame " + (i + 1));
                Assert.AreEqual(i == 5 ? 1 : 0, finished, "frame " + (i + 1));
            }
        }

        // A fade of no length forwards never ends: the chunk shows at once.
        [TestCase(-0.5f)]
        [TestCase(float.NaN)]
        public void ANegativeOrUndefinedFadeShowsEachChunkAtOnce(float seconds)
        {
            TypewriterEffect effect = Typing("a", true);
            effect.fadeDuration = seconds;
            TestEngine.Frames(1, 0.1);
            Assert.AreEqual("a", Shown(effect));
            TestEngine.Frames(1, 0.1);
            Assert.AreEqual(1, finished);
        }

        [Test]
        public void CompletingWhileFadingShowsThePlainText()
        {
            TypewriterEffect effect = Typing("abc", true);
            effect.fadeDuration = 0.5f;
            TestEngine.Frames(1, 0.1);
            Assert.AreNotEqual("abc", Shown(effect));
            effect.Complete();
            Assert.AreEqual("abc", Shown(effect));
            Assert.AreEqual(1, finished);
            Assert.IsFalse(effect.IsRunning);
            TestEngine.Frames(3, 0.1);
            Assert.AreEqual("abc", Shown(effect));
            Assert.AreEqual(1, finished);
        }
    }
}
