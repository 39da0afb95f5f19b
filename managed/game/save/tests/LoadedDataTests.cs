// Loaded data as ReadAll leaves it (collections of objects) and the typed
// copies its getters make.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace SaveTests
{
    public class LoadedDataTests
    {
        List<string> m_Errors;

        [SetUp]
        public void Listen()
        {
            m_Errors = new List<string>();
            Application.RegisterLogCallback((message, stack, type) => { if (type == LogType.Error) m_Errors.Add(message); });
        }

        [TearDown]
        public void Unregister() { Application.RegisterLogCallback(null); }

        static TolqData Loaded()
        {
            var data = new TolqData();
            data.Add("int", 5);
            data.Add("array", new object[] { 1, 2, 3 });
            data.Add("grid", new object[,] { { 1, 2, 3 }, { 4, 5, 6 } });
            data.Add("dict", new Dictionary<object, object> { { "one", 1 }, { "two", 2 } });
            data.Add("list", new List<object> { 3, 1, 2 });
            data.Add("set", new HashSet<object> { "x", "y" });
            var queue = new Queue<object>();
            queue.Enqueue(1); queue.Enqueue(2); queue.Enqueue(3);
            data.Add("queue", queue);
            var stack = new Stack<object>();
            stack.Push(1); stack.Push(2); stack.Push(3);
            data.Add("stack", stack);
            return data;
        }

        [Test]
        public void GettersCopyEachShapeWithItsElementsCast()
        {
            TolqData data = Loaded();
            Assert.AreEqual(5, data.Load<int>("int"));
            CollectionAssert.AreEqual(new[] { 1, 2, 3 }, data.LoadArray<int>("array"));
            Assert.AreEqual(new[,] { { 1, 2, 3 }, { 4, 5, 6 } }, data.Load2DArray<int>("grid"));
            CollectionAssert.AreEqual(new Dictionary<string, int> { { "one", 1 }, { "two", 2 } }, data.LoadDictionary<string, int>("dict"));
            CollectionAssert.AreEqual(new[] { 3, 1, 2 }, data.LoadList<int>("list"));
            CollectionAssert.AreEquivalent(new[] { "x", "y" }, data.LoadHashSet<string>("set"));

            Queue<int> queue = data.LoadQueue<int>("queue");
            Assert.AreEqual(1, queue.Peek(), "the head stays the head");
            CollectionAssert.AreEqual(new[] { 1, 2, 3 }, queue);

            Stack<int> stack = data.LoadStack<int>("stack");
            Assert.AreEqual(3, stack.Peek(), "the top stays the top");
            CollectionAssert.AreEqual(new[] { 3, 2, 1 }, stack);
            CollectionAssert.IsEmpty(m_Errors);
        }

        public static readonly object[][] WrongRequests =
        {
            new object[] { "list of Int32 as String", (TestDelegate)(() => Loaded().LoadList<string>("list")) },
            new object[] { "boxed Int32 as Int16", (TestDelegate)(() => Loaded().Load<short>("int")) },
            new object[] { "array as 2-D array", (TestDelegate)(() => Loaded().Load2DArray<int>("array")) },
            new object[] { "list as array", (TestDelegate)(() => Loaded().LoadArray<int>("list")) },
            new object[] { "queue as stack", (TestDelegate)(() => Loaded().LoadStack<int>("queue")) },
            new object[] { "dictionary with key cast", (TestDelegate)(() => Loaded().LoadDictionary<int, int>("dict")) },
            new object[] { "set of String as Int32", (TestDelegate)(() => Loaded().LoadHashSet<int>("set")) },
        };

        [Test, TestCaseSource("WrongRequests")]
        public void AnotherShapeOrElementTypeIsACastError(string name, TestDelegate request)
        {
            Assert.Throws<InvalidCastException>(request, name);
        }

        [Test]
        public void AMissingTagLogsAndGivesTheDefault()
        {
            TolqData data = Loaded();
            Assert.AreEqual(0, data.Load<int>("absent"));
            Assert.IsNull(data.Load<string>("absent"));
            Assert.IsNull(data.LoadArray<int>("absent"));
            Assert.IsNull(data.Load2DArray<int>("absent"));
            Assert.IsNull(data.LoadDictionary<int, int>("absent"));
            Assert.IsNull(data.LoadList<int>("absent"));
            Assert.IsNull(data.LoadHashSet<int>("absent"));
            Assert.IsNull(data.LoadQueue<int>("absent"));
            Assert.IsNull(data.LoadStack<int>(null));
            Assert.AreEqual(9, m_Errors.Count);
            Assert.AreEqual(1, new HashSet<string>(m_Errors.GetRange(0, 8)).Count, "one message for every getter");
        }

        [Test]
        public void TagsKeepTheirOrderAndTheFirstValueStays()
        {
            TolqData data = Loaded();
            data.Add("int", 6);
            data.Add("after", null);
            Assert.AreEqual(new[] { "int", "array", "grid", "dict", "list", "set", "queue", "stack", "after" }, data.GetTags());
            Assert.AreEqual(5, data.Load<int>("int"));

            Assert.IsTrue(data.TagExists("int"));
            Assert.IsTrue(data.TagExists("int"), "asking does not remove the tag");
            Assert.IsFalse(data.TagExists("absent"));
            Assert.IsFalse(data.TagExists(null));
            Assert.IsNull(data.Load<object>("after"));
            CollectionAssert.IsEmpty(m_Errors);
        }
    }
}
