// The pools and the indexed list: order after swap removal, the index map
// after every change, cleared lists from the pool and a double return.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class PoolTests
    {
        static IndexedList<string> ListOf(params string[] items)
        {
            IndexedList<string> list = new IndexedList<string>();
            foreach (string item in items)
                list.AddIfAbsent(item);
            return list;
        }

        static string Described(IndexedList<string> list)
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < list.Count; ++i)
            {
                Assert.AreEqual(i, list.IndexOf(list[i]), "the map follows the list at " + i);
                parts.Add(list[i]);
            }
            return string.Join(" ", parts.ToArray());
        }

        [Test]
        public void IndexedListKeepsItsMapThroughEveryChange()
        {
            IndexedList<string> list = ListOf("a", "b", "c");
            Assert.IsFalse(list.AddIfAbsent("b"), "no duplicates");
            Assert.IsTrue(list.Remove("a"));
            Assert.AreEqual("c b", Described(list), "the last item fills the gap");
            Assert.AreEqual(0, list.IndexOf("c"));
            Assert.AreEqual(-1, list.IndexOf("a"));

            list = ListOf("a", "b", "c");
            list.RemoveAll(item => item == "a" || item == "c");
            Assert.AreEqual("b", Described(list), "the item moved into a gap is looked at again");

            list = ListOf("d", "a", "c", "b");
            list.Sort(string.CompareOrdinal);
            Assert.AreEqual("a b c d", Described(list));
            Assert.AreEqual(3, list.IndexOf("d"));

            // Sorted by keys, the places asked for afterwards are the new ones.
            list = ListOf("d", "a", "c", "b");
            list.SortByKeys(new[] { 4, 1, 3, 2 }, new string[4]);
            Assert.AreEqual("a b c d", Described(list));
            Assert.AreEqual(0, list.IndexOf("a"));
            Assert.IsTrue(list.Remove("b"));
            Assert.AreEqual("a d c", Described(list), "the last item fills the new place of the removed one");
            Assert.AreEqual(1, list.IndexOf("d"));

            list = ListOf("a", "b");
            list[1] = "d";
            Assert.AreEqual("a d", Described(list));
            Assert.IsFalse(list.Contains("b"));
            Assert.Throws<System.NotSupportedException>(() => list.Insert(0, "x"));
        }

        [Test]
        public void PoolsHandBackClearedListsAndRefuseADoubleReturn()
        {
            List<int> list = SharedListPool<int>.Take();
            list.Add(7);
            SharedListPool<int>.Give(list);
            List<int> again = SharedListPool<int>.Take();
            Assert.AreSame(list, again);
            Assert.AreEqual(0, again.Count, "cleared on return");
            SharedListPool<int>.Give(again);

            RecyclePool<List<int>> pool = new RecyclePool<List<int>>(null, null);
            List<int> taken = pool.Take();
            Assert.AreEqual(1, pool.countAll);
            NativeCalls.StartLogCapture();
            pool.Give(taken);
            pool.Give(taken);
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains("twice", log);
            Assert.AreEqual(1, pool.countInactive, "pushed once");
            Assert.AreSame(taken, pool.Take());
            Assert.AreNotSame(taken, pool.Take(), "two takes, two owners");
            Assert.AreEqual(2, pool.countAll);

            // A null given back to a pool that clears on return: refused, not thrown.
            NativeCalls.StartLogCapture();
            SharedListPool<int>.Give(null);
            StringAssert.Contains("null", NativeCalls.StopLogCapture());
            Assert.IsNotNull(SharedListPool<int>.Take(), "no null handed out later");
        }
    }
}
