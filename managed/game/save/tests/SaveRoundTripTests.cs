// Values of every registered type, single and in every collection kind, written
// plain and encrypted both ways, read back by tag and through ReadAll with the
// loaded data's getters.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.ExceptionServices;
using NUnit.Framework;
using QortaEngine;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    public class SaveRoundTripTests
    {
        public enum Suit { Hearts, Spades }

        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        // Two distinct values of each stored type.
        static readonly object[][] kValues =
        {
            new object[] { new Vector2(1, 2), new Vector2(-3, 4.5f) },
            new object[] { new Vector3(1, 2, 3), new Vector3(-1, 0.5f, 9) },
            new object[] { new Vector4(1, 2, 3, 4), new Vector4(5, 6, 7, 8) },
            new object[] { new Quaternion(0, 0, 0, 1), new Quaternion(0.5f, 0.5f, 0.5f, 0.5f) },
            new object[] { new Color(0.1f, 0.2f, 0.3f, 0.4f), new Color(1, 0, 1, 1) },
            new object[] { new Color32(10, 20, 30, 40), new Color32(255, 0, 1, 2) },
            new object[] { new Rect(1, 2, 3, 4), new Rect(-1, -2, 5, 6) },
            new object[] { new Bounds(new Vector3(1, 2, 3), new Vector3(4, 5, 6)), new Bounds(Vector3.zero, Vector3.one) },
            new object[] { true, false },
            new object[] { (byte)7, (byte)255 },
            new object[] { 'a', '€' },
            new object[] { 1.25m, -79228162514264337593543950335m },
            new object[] { 0.1, double.MaxValue },
            new object[] { 1.5f, -0.25f },
            new object[] { 5, int.MinValue },
            new object[] { 5L, long.MaxValue },
            new object[] { (short)5, short.MinValue },
            new object[] { "héllo", "" },
            new object[] { 5u, uint.MaxValue },
            new object[] { 5ul, ulong.MaxValue },
            new object[] { (ushort)5, ushort.MaxValue },
            new object[] { Suit.Spades, Suit.Hearts },
            new object[] { Matrix4x4.identity, new Matrix4x4 { m03 = 1, m13 = 2, m23 = 3, m30 = 0.5f, m33 = 1 } },
            new object[] { new BoneWeight { boneIndex0 = 1, weight0 = 0.5f }, new BoneWeight { boneIndex3 = 4, weight3 = 1 } },
            new object[] { (sbyte)-5, sbyte.MaxValue },
        };

        public static IEnumerable<TestCaseData> Cases()
        {
            foreach (Mode mode in new[] { Mode.Plain, Mode.Cipher, Mode.Obfuscate })
            {
                foreach (object[] values in kValues)
                    yield return new TestCaseData(mode, values[0], values[1]).SetName(mode + " " + values[0].GetType().Name);
            }
        }

        [Test, TestCaseSource("Cases")]
        public void RoundTripsByTagAndThroughReadAll(Mode mode, object first, object second)
        {
            MethodInfo check = typeof(SaveRoundTripTests).GetMethod("Check", BindingFlags.NonPublic | BindingFlags.Static);
            try
            {
                check.MakeGenericMethod(first.GetType()).Invoke(null, new object[] { mode, first, second });
            }
            catch (TargetInvocationException e)
            {
                ExceptionDispatchInfo.Capture(e.InnerException).Throw();
            }
        }

        static void Check<T>(Mode mode, T first, T second)
        {
            T[] array = { first, second };
            T[,] grid = { { first, second, first }, { second, first, second } };
            List<T> list = new List<T> { first, second };
            HashSet<T> set = new HashSet<T> { first, second };
            Queue<T> queue = new Queue<T>(array);
            Stack<T> stack = new Stack<T>(array);
            Dictionary<string, T> map = new Dictionary<string, T> { { "one", first }, { "two", second } };
            Action<TolqWriter> writeAll = w =>
            {
                w.Write("single", first);
                w.WriteArray("array", array);
                w.WriteList("list", list);
                w.WriteHashSet("set", set);
                w.WriteQueue("queue", queue);
                w.WriteStack("stack", stack);
                w.WriteDictionary("map", map);
            };
            // ReadAll cannot tell a 2-D array entry from a 1-D one: the grid
            // is read by tag only.
            byte[] bytes = Save(w => { writeAll(w); w.Write2DArray("grid", grid); }, mode);

            using (ErrorLog log = new ErrorLog())
            using (TolqReader reader = Reader(bytes))
            {
                Assert.AreEqual(first, reader.Read<T>("single"));
                CollectionAssert.AreEqual(array, reader.ReadArray<T>("array"));
                CollectionAssert.AreEqual(grid, reader.Read2DArray<T>("grid"));
                CollectionAssert.AreEqual(list, reader.ReadList<T>("list"));
                CollectionAssert.AreEquivalent(set, reader.ReadHashSet<T>("set"));
                Queue<T> readQueue = reader.ReadQueue<T>("queue");
                Assert.AreEqual(first, readQueue.Peek());
                CollectionAssert.AreEqual(queue, readQueue);
                Stack<T> readStack = reader.ReadStack<T>("stack");
                Assert.AreEqual(second, readStack.Peek());
                CollectionAssert.AreEqual(stack, readStack);
                CollectionAssert.AreEquivalent(map, reader.ReadDictionary<string, T>("map"));
                CollectionAssert.IsEmpty(log.Errors);
            }

            TolqData data;
            using (TolqReader reader = Reader(Save(writeAll, mode)))
                data = reader.ReadAll();
            CollectionAssert.AreEqual(new[] { "single", "array", "list", "set", "queue", "stack", "map" }, data.GetTags());
            Assert.AreEqual(first, data.Load<T>("single"));
            CollectionAssert.AreEqual(array, data.LoadArray<T>("array"));
            CollectionAssert.AreEqual(list, data.LoadList<T>("list"));
            CollectionAssert.AreEquivalent(set, data.LoadHashSet<T>("set"));
            CollectionAssert.AreEqual(queue, data.LoadQueue<T>("queue"));
            Assert.AreEqual(second, data.LoadStack<T>("stack").Peek());
            CollectionAssert.AreEqual(stack, data.LoadStack<T>("stack"));
            CollectionAssert.AreEquivalent(map, data.LoadDictionary<string, T>("map"));
        }

        // Its rank is taken as the count, and its upper bounds as the elements.
        [Test]
        public void ReadAllTakesATwoDimensionalEntryAsOneDimensional()
        {
            byte[] bytes = Save(w => w.Write2DArray("grid", new int[,] { { 1, 2, 3 }, { 4, 5, 6 } }));
            TolqData data;
            using (TolqReader reader = Reader(bytes))
                data = reader.ReadAll();
            CollectionAssert.AreEqual(new[] { 1, 2 }, data.LoadArray<int>("grid"));
        }

        [Test]
        public void LoadedListOfInt32IsNoListOfString()
        {
            byte[] bytes = Save(w => w.WriteList("list", new List<int> { 1, 2 }));
            TolqData data;
            using (TolqReader reader = Reader(bytes))
                data = reader.ReadAll();
            CollectionAssert.AreEqual(new[] { 1, 2 }, data.LoadList<int>("list"));
            Assert.Throws<InvalidCastException>(() => data.LoadList<string>("list"));
        }

        // A transform is stored as its pose and tag; reading it makes a game
        // object per element.
        [TestCase(Mode.Plain), TestCase(Mode.Cipher), TestCase(Mode.Obfuscate)]
        public void TransformsRoundTripIntoNewGameObjects(Mode mode)
        {
            GameObject source = new GameObject("source");
            GameObject other = new GameObject("other");
            try
            {
                source.transform.position = new Vector3(1, 2, 3);
                other.transform.position = new Vector3(4, 5, 6);
                byte[] bytes = Save(w =>
                {
                    w.Write("one", source.transform);
                    w.WriteList("two", new List<Transform> { source.transform, other.transform });
                }, mode);
                using (TolqReader reader = Reader(bytes))
                {
                    Transform one = reader.Read<Transform>("one");
                    List<Transform> two = reader.ReadList<Transform>("two");
                    Assert.AreEqual(new Vector3(1, 2, 3), one.position);
                    Assert.AreEqual(new Vector3(4, 5, 6), two[1].position);
                    Assert.AreNotSame(source, one.gameObject);
                    Assert.AreNotSame(two[0].gameObject, two[1].gameObject);
                    QortaEngine.Object.DestroyImmediateDefault(one.gameObject);
                    QortaEngine.Object.DestroyImmediateDefault(two[0].gameObject);
                    QortaEngine.Object.DestroyImmediateDefault(two[1].gameObject);
                }
            }
            finally
            {
                QortaEngine.Object.DestroyImmediateDefault(source);
                QortaEngine.Object.DestroyImmediateDefault(other);
            }
        }
    }
}
