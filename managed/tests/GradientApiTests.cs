// Gradient evaluation in 8-bit fixed point and the checks on key arrays.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class GradientApiTests
    {
        static Gradient BlackWhite(Color from, Color to)
        {
            Gradient g = new Gradient();
            g.colorKeys = new[] { new GradientColorKey(from, 0), new GradientColorKey(to, 1) };
            return g;
        }

        static void AssertColor(Color expected, Color actual, string label)
        {
            Assert.AreEqual(expected.r, actual.r, 1e-6f, label + " r");
            Assert.AreEqual(expected.g, actual.g, 1e-6f, label + " g");
            Assert.AreEqual(expected.b, actual.b, 1e-6f, label + " b");
            Assert.AreEqual(expected.a, actual.a, 1e-6f, label + " a");
        }

        [Test]
        public void EvaluatesInFixedPoint()
        {
            Color white = new Color(1, 1, 1, 1);
            Color black = new Color(0, 0, 0, 1);
            float half = 127f / 255f;
            var cases = new[] {
                new { gradient = new Gradient(), time = 0.3f, expected = white, label = "default" },
                new { gradient = new Gradient(), time = float.NaN, expected = white, label = "default NaN" },
                new { gradient = BlackWhite(black, white), time = 0.5f, expected = new Color(half, half, half, 1), label = "black to white" },
                new { gradient = BlackWhite(white, black), time = 0.5f, expected = new Color(half, half, half, 1), label = "white to black" },
                new { gradient = BlackWhite(black, white), time = -1f, expected = black, label = "-1" },
                new { gradient = BlackWhite(black, white), time = 2f, expected = white, label = "2" },
            };
            foreach (var c in cases)
                AssertColor(c.expected, c.gradient.Evaluate(c.time), c.label);
            Gradient g = BlackWhite(black, white);
            AssertColor(g.Evaluate(0), g.Evaluate(-1), "-1 as 0");
            AssertColor(g.Evaluate(1), g.Evaluate(2), "2 as 1");
        }

        [Test]
        public void AlphaStepsOnItsOwnKeys()
        {
            Gradient g = new Gradient();
            g.SetKeys(new[] { new GradientColorKey(new Color(1, 0, 0, 1), 0), new GradientColorKey(new Color(1, 0, 0, 1), 1) },
                      new[] { new GradientAlphaKey(0, 0), new GradientAlphaKey(1, 0.5f) });
            Color c = g.Evaluate(0.25f);
            Assert.AreEqual(1f, c.r);
            Assert.AreEqual(127f / 255f, c.a, 1e-6f, "a quarter is half way between the alpha keys");
            Assert.AreEqual(1f, g.Evaluate(0.9f).a);
        }

        [Test]
        public void InvalidKeyArraysAreLoggedAndChangeNothing()
        {
            var nine = new GradientColorKey[9];
            var nineAlpha = new GradientAlphaKey[9];
            var cases = new[] {
                new { set = (Action<Gradient>)(g => g.colorKeys = nine), message = "Max number of color keys is 8 (given 9)" },
                new { set = (Action<Gradient>)(g => g.alphaKeys = nineAlpha), message = "Max number of alpha keys is 8 (given 9)" },
                new { set = (Action<Gradient>)(g => g.colorKeys = null), message = "SetKeys: Invalid input ColorKey array" },
                new { set = (Action<Gradient>)(g => g.SetKeys(new GradientColorKey[1], null)), message = "SetKeys: Invalid input AlphaKey array" },
                new { set = (Action<Gradient>)(g => g.SetKeys(null, nineAlpha)), message = "SetKeys: Invalid input ColorKey array" },
            };
            foreach (var c in cases)
            {
                Gradient g = new Gradient();
                NativeCalls.StartLogCapture();
                c.set(g);
                StringAssert.Contains(c.message, NativeCalls.StopLogCapture(), c.message);
                Assert.AreEqual(2, g.colorKeys.Length, c.message);
                Assert.AreEqual(1f, g.colorKeys[0].color.r, c.message);
                Assert.AreEqual(2, g.alphaKeys.Length, c.message);
            }
        }

        [Test]
        public void OneKeyBecomesTwo()
        {
            Gradient g = new Gradient();
            g.colorKeys = new[] { new GradientColorKey(new Color(0, 1, 0, 0.2f), 0.4f) };
            GradientColorKey[] keys = g.colorKeys;
            Assert.AreEqual(2, keys.Length);
            Assert.AreEqual(0f, keys[0].time);
            Assert.AreEqual(1f, keys[1].time);
            foreach (GradientColorKey key in keys)
                AssertColor(new Color(0, 1, 0, 1), key.color, "colour keys read alpha 1");
        }
    }
}
