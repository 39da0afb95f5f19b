// The kit's growable list: growth steps, shrinking, gaps closed with defaults,
// storage shared by ToArray, a stable sort and the enumerator.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class BetterListTests
    {
        static BetterList<int> Filled(int n)
        {
            var list = new BetterList<int>();
            for (int i = 0; i < n; ++i)
                list.Add(i);
            return list;
        }

        [TestCase(1, 0, 32)]
        [TestCase(32, 0, 32)]
        [TestCase(33, 0, 64)]
        [TestCase(5, 5, 32)]
        [TestCase(20, 20, 40)]
        public void CapacityAfterOneMoreAdd(int filled, int shrunkTo, int capacity)
        {
            var list = Filled(filled);
            if (shrunkTo > 0)
            {
                list.ShrinkToFit();
                Assert.AreEqual(shrunkTo, list.items.Length);
                list.Add(99);
            }
            Assert.AreEqual(capacity, list.items.Length);
        }

        [Test]
        public void InsertOutsideTheLiveRangeAppendsAndInsideShiftsUp()
        {
            var list = Filled(3);
            list.Insert(3, 10);
            list.Insert(-1, 11);
            list.Insert(1, 12);
            CollectionAssert.AreEqual(new[] { 0, 12, 1, 2, 10, 11 }, Live(list));
        }

        [Test]
        public void RemovalsCloseTheGapWithDefaultsAndIgnoreBadIndices()
        {
            var list = new BetterList<string>();
            foreach (var s in new[] { "a", "b", "a", "c" })
                list.Add(s);
            Assert.IsTrue(list.Remove("a"));
            CollectionAssert.AreEqual(new[] { "b", "a", "c" }, Live(list));
            Assert.IsNull(list.items[3]);
            list.RemoveAt(3);
            list.RemoveAt(-1);
            Assert.AreEqual(3, list.count);
            Assert.IsFalse(list.Remove("z"));
            Assert.AreEqual(1, list.IndexOf("a"));
            Assert.IsTrue(list.Contains("c"));
            Assert.AreEqual("c", list.Pop());
            Assert.IsNull(list.items[2]);

            var one = Filled(1);
            one.items[0] = 7;
            one.RemoveAt(0);
            Assert.AreEqual(0, one.items[0]);
        }

        [Test]
        public void PopOfAnEmptyListIsTheDefault()
        {
            Assert.IsNull(new BetterList<string>().Pop());
            var ints = new BetterList<int>();
            Assert.AreEqual(0, ints.Pop());
            ints.Add(4);
            ints.Clear();
            Assert.AreEqual(0, ints.Pop());
            Assert.AreEqual(0, ints.count);
            Assert.AreEqual(4, ints.items[0], "Clear keeps the old values");
        }

        [Test]
        public void ToArraySharesTheTrimmedStorage()
        {
            Assert.IsNull(new BetterList<Vector3>().ToArray());
            var empty = Filled(2);
            empty.Clear();
            Assert.IsNull(empty.ToArray());
            Assert.IsNull(empty.items);

            var list = new BetterList<Vector3>();
            for (int i = 0; i < 3; ++i)
                list.Add(new Vector3(i, 0, 0));
            Vector3[] array = list.ToArray();
            Assert.AreEqual(3, array.Length);
            Assert.AreSame(array, list.items);
            list[1] = Vector3.one;
            Assert.AreEqual(Vector3.one, array[1]);
        }

        [Test]
        public void SortIsStableAndMakesNoComparisonBelowTwo()
        {
            var list = new BetterList<Vector2>();
            float[,] pairs = { { 3, 0 }, { 1, 0 }, { 3, 1 }, { 2, 0 }, { 1, 1 }, { 3, 2 } };
            for (int i = 0; i < pairs.GetLength(0); ++i)
                list.Add(new Vector2(pairs[i, 0], pairs[i, 1]));
            list.Sort((a, b) => a.x.CompareTo(b.x));
            var order = new List<string>();
            foreach (Vector2 v in list)
                order.Add(v.x + ":" + v.y);
            CollectionAssert.AreEqual(new[] { "1:0", "1:1", "2:0", "3:0", "3:1", "3:2" }, order);

            int calls = 0;
            var single = Filled(1);
            single.Sort((a, b) => { ++calls; return 1; });
            Assert.AreEqual(0, calls);
            var same = Filled(5);
            same.Sort((a, b) => 0);
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 3, 4 }, Live(same));
        }

        [Test]
        public void EnumeratorReadsTheCountAfreshAndRefusesReset()
        {
            var list = Filled(2);
            var seen = new List<int>();
            IEnumerator<int> walk = list.GetEnumerator();
            while (walk.MoveNext())
            {
                seen.Add(walk.Current);
                if (walk.Current == 0)
                    list.Add(5);
            }
            CollectionAssert.AreEqual(new[] { 0, 1, 5 }, seen);
            Assert.IsFalse(walk.MoveNext());
            Assert.Throws<System.NotSupportedException>(() => walk.Reset());
            Assert.IsFalse(new BetterList<int>().GetEnumerator().MoveNext());
            Assert.Throws<System.IndexOutOfRangeException>(() => { int x = list[32]; });
        }

        static List<T> Live<T>(BetterList<T> list)
        {
            var live = new List<T>();
            for (int i = 0; i < list.count; ++i)
                live.Add(list.items[i]);
            return live;
        }
    }
}
