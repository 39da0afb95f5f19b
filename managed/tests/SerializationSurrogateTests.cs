// Generic lists and dictionaries through the class library's binary formatter
// with the engine's surrogate selector.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using NUnit.Framework;
using QortaEngine.Serialization;

namespace QortaEngine.Tests
{
    public class SerializationSurrogateTests
    {
        [Serializable]
        class LengthComparer : IEqualityComparer<string>
        {
            public bool Equals(string a, string b) { return a.Length == b.Length; }
            public int GetHashCode(string value) { return value.Length; }
        }

        class DerivedList : List<int> {}

        static T RoundTrip<T>(T value)
        {
            var formatter = new BinaryFormatter();
            formatter.SurrogateSelector = new EngineSurrogateSelector();
            using (var stream = new MemoryStream())
            {
                formatter.Serialize(stream, value);
                stream.Position = 0;
                return (T)formatter.Deserialize(stream);
            }
        }

        [Test]
        public void ListsRestoreWithTheirTypeAndItems()
        {
            var empty = RoundTrip(new List<string>());
            Assert.AreEqual(typeof(List<string>), empty.GetType());
            Assert.AreEqual(0, empty.Count);
            CollectionAssert.AreEqual(new[] { 3, 1, 2 }, RoundTrip(new List<int> { 3, 1, 2 }));
            CollectionAssert.AreEqual(new[] { "a", null, "c" }, RoundTrip(new List<string> { "a", null, "c" }));
        }

        [Test]
        public void DictionariesRestoreWithTheirComparer()
        {
            var stored = new Dictionary<string, int>(new LengthComparer()) { { "one", 1 }, { "four", 4 } };
            var restored = RoundTrip(stored);
            Assert.IsInstanceOf<LengthComparer>(restored.Comparer);
            Assert.AreEqual(1, restored["abc"], "keys compare by the stored comparer");
            Assert.AreEqual(4, restored["four"]);
            Assert.AreEqual(0, RoundTrip(new Dictionary<int, string>()).Count);
        }

        [Test]
        public void OnlyGenericListsAndDictionariesGetASurrogate()
        {
            var selector = new EngineSurrogateSelector();
            var context = new StreamingContext(StreamingContextStates.All);
            foreach (Type type in new[] { typeof(string), typeof(System.Collections.ArrayList), typeof(HashSet<int>), typeof(DerivedList) })
            {
                ISurrogateSelector chosen = selector;
                Assert.IsNull(selector.GetSurrogate(type, context, out chosen), type.Name);
                Assert.IsNull(chosen, type.Name);
            }
            ISurrogateSelector listSelector, dictionarySelector;
            Assert.AreSame(selector.GetSurrogate(typeof(List<int>), context, out listSelector),
                           selector.GetSurrogate(typeof(List<string>), context, out listSelector), "lists share one surrogate");
            Assert.IsInstanceOf<DictionarySurrogate<int, string>>(selector.GetSurrogate(typeof(Dictionary<int, string>), context, out dictionarySelector));
            Assert.AreSame(selector, listSelector);
            Assert.AreSame(selector, dictionarySelector);
            Assert.Throws<NotImplementedException>(() => selector.GetNextSelector());
        }
    }
}
