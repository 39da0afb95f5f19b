// Character stops, the nearest recorded position, and caret and selection
// quads with the uniform table (glyphs 10 wide, cells 16 high).
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class UiTextCaretTests : UniformFontFixture
    {
        static Vector3 V(float x, float y) { return new Vector3(x, y); }

        static Vector3[] Quad(float left, float bottom, float right, float top)
        {
            return new[] { V(left, bottom), V(left, top), V(right, top), V(right, bottom) };
        }

        [Test]
        public void EveryCharacterHasAStopBeforeAndAfterIt()
        {
            BetterList<Vector3> stops = new BetterList<Vector3>();
            BetterList<int> indices = new BetterList<int>();
            UiText.PrintCharacterStops("abc", stops, indices);
            float[] xs = new float[stops.count];
            for (int i = 0; i < stops.count; ++i)
            {
                xs[i] = stops[i].x;
                Assert.AreEqual(-8f, stops[i].y, "half a cell down");
            }
            Assert.AreEqual(new[] { 0f, 10f, 10f, 20f, 20f, 30f }, xs);
            CollectionAssert.AreEqual(new[] { 0, 1, 1, 2, 2, 3 }, indices.ToArray());
        }

        [Test]
        public void TheNearestRowWinsOverTheNearestColumn()
        {
            BetterList<Vector3> verts = new BetterList<Vector3>();
            Assert.AreEqual(0, UiText.NearestVertex(verts, Vector2.zero), "an empty list");
            verts.Add(V(0f, 0f));
            verts.Add(V(100f, -10f));
            verts.Add(V(5f, -20f));
            verts.Add(V(100f, -10f));
            Assert.AreEqual(1, UiText.NearestVertex(verts, new Vector2(4f, -14f)), "the earlier of two equal vertices");
            Assert.AreEqual(2, UiText.NearestVertex(verts, new Vector2(4f, -16f)));
        }

        // The caret is 2 pixels wide and one cell high, before character number end.
        [TestCase(0, -1f)]
        [TestCase(2, 19f)]
        [TestCase(10, 29f)]
        public void TheCaretStandsBeforeItsCharacter(int end, float left)
        {
            BetterList<Vector3> caret = new BetterList<Vector3>();
            UiText.PrintCaretAndSelection("abc", end, end, caret, null);
            CollectionAssert.AreEqual(Quad(left, -16f, left + 2f, 0f), caret.ToArray());
        }

        [TestCase(2, 5, 49f)]
        [TestCase(5, 2, 19f)]
        public void SwappedEndsSelectTheSameRangeAndTheCaretFollowsTheEnd(int start, int end, float caretLeft)
        {
            BetterList<Vector3> caret = new BetterList<Vector3>();
            BetterList<Vector3> selection = new BetterList<Vector3>();
            UiText.PrintCaretAndSelection("abcdefg", start, end, caret, selection);
            CollectionAssert.AreEqual(Quad(20f, -16f, 50f, 0f), selection.ToArray());
            CollectionAssert.AreEqual(Quad(caretLeft, -16f, caretLeft + 2f, 0f), caret.ToArray());
        }

        [Test]
        public void ASelectedNewlineShowsAsAMarkAndTheSelectionGoesOn()
        {
            BetterList<Vector3> selection = new BetterList<Vector3>();
            UiText.PrintCaretAndSelection("ab\ncd", 2, 4, null, selection);
            Vector3[] expected = new Vector3[8];
            Quad(20f, -16f, 22f, 0f).CopyTo(expected, 0);
            Quad(0f, -32f, 10f, -16f).CopyTo(expected, 4);
            CollectionAssert.AreEqual(expected, selection.ToArray());
        }

        [Test]
        public void AlignedLinesMoveTheirStopsAndCarets()
        {
            UiText.boxWidth = 100;
            UiText.lineAlignment = UiTextAlignment.Right;
            BetterList<Vector3> stops = new BetterList<Vector3>();
            UiText.PrintCharacterStops("ab", stops, new BetterList<int>());
            Assert.AreEqual(80f, stops[0].x);
            BetterList<Vector3> caret = new BetterList<Vector3>();
            UiText.PrintCaretAndSelection("ab", 0, 0, caret, null);
            Assert.AreEqual(79f, caret[0].x);
        }
    }
}
