// The position records of entries, the per-file tag indexes and the
// process-wide cache of them.
using System.Collections.Generic;
using NUnit.Framework;

namespace SaveTests
{
    public class TagCacheTests
    {
        static TolqTagIndex IndexOf(params string[] tags)
        {
            var index = new TolqTagIndex();
            for (int i = 0; i < tags.Length; i++)
                index.Add(tags[i], 10 * i, 10 * i + 5, 10 * i + 10);
            return index;
        }

        static void AssertNone(TolqTag record)
        {
            Assert.IsTrue(record.isNone);
            Assert.AreEqual("", record.tag);
            Assert.AreEqual(new long[] { 0, 0, 0 }, new[] { record.tagPosition, record.dataPosition, record.nextPosition });
        }

        [Test]
        public void AnAbsentTagGivesThePlaceholder()
        {
            AssertNone(IndexOf("a").Get("b"));
            AssertNone(new TolqTagIndex().Get(""));
            AssertNone(new TolqTag(true));

            TolqTag found = IndexOf("x", "a").Get("a");
            Assert.IsFalse(found.isNone);
            Assert.AreEqual("a", found.tag);
            Assert.AreEqual(new long[] { 10, 15, 20 }, new[] { found.tagPosition, found.dataPosition, found.nextPosition });
        }

        [Test]
        public void SetReplacesInPlaceAndGetOrAddKeepsWhatIsThere()
        {
            TolqTagIndex index = IndexOf("a", "b");
            index.Set("a", new TolqTag("a", 100, 105, 110));
            Assert.AreEqual(100, index.Get("a").tagPosition);
            StringAssert.StartsWith("[tag: a, tagPosition: 100", index.ToString(), "a replaced record keeps its place in the listing");

            Assert.AreEqual(10, index.GetOrAdd("b", 7, 7, 7).tagPosition);
            Assert.AreEqual(7, index.GetOrAdd("c", 7, 8, 9).tagPosition);
            Assert.AreEqual(8, index.Get("c").dataPosition);
        }

        [Test]
        public void RemoveAndRename()
        {
            TolqTagIndex index = IndexOf("a", "b", "c");
            Assert.IsTrue(index.Remove("b"));
            Assert.IsFalse(index.Remove("b"));
            Assert.IsTrue(index.Get("b").isNone);

            // The record moves as it is: its own tag still names the entry as stored.
            index.Rename("a", "renamed");
            Assert.IsTrue(index.Get("a").isNone);
            Assert.AreEqual("a", index.Get("renamed").tag);
            Assert.AreEqual(0, index.Get("renamed").tagPosition);

            index.Rename("c", "c");
            Assert.AreEqual(20, index.Get("c").tagPosition, "a rename onto itself keeps the record");

            Assert.Throws<KeyNotFoundException>(() => index.Rename("absent", "x"));
        }

        [Test]
        public void ListingsFollowInsertionOrder()
        {
            TolqTagIndex index = IndexOf("z", "a");
            index.Remove("z");
            index.Add("z", 1, 2, 3);
            Assert.AreEqual("[tag: a, tagPosition: 10, dataPosition: 15, nextPosition: 20]\n" +
                            "[tag: z, tagPosition: 1, dataPosition: 2, nextPosition: 3]\n", index.ToString());
            Assert.AreEqual("", new TolqTagIndex().ToString());
        }

        [Test]
        public void TheCacheHoldsOneIndexPerPath()
        {
            const string path = "/saves/tag-cache-test.tolq";
            TolqTagCache.Remove(path);
            Assert.IsNull(TolqTagCache.Get(path));
            Assert.IsNull(TolqTagCache.Get(null));

            TolqTagIndex first = TolqTagCache.GetOrCreate(path);
            first.Add("a", 0, 5, 17);
            Assert.AreSame(first, TolqTagCache.Get(path));
            Assert.AreSame(first, TolqTagCache.GetOrCreate(path));
            StringAssert.Contains(path, TolqTagCache.Describe());
            StringAssert.Contains("[tag: a, tagPosition: 0, dataPosition: 5, nextPosition: 17]", TolqTagCache.Describe());

            // Caching a file again starts from an empty index.
            TolqTagIndex second = TolqTagCache.Create(path);
            Assert.AreNotSame(first, second);
            Assert.AreSame(second, TolqTagCache.Get(path));
            Assert.IsTrue(second.Get("a").isNone);

            Assert.IsTrue(TolqTagCache.Remove(path));
            Assert.IsFalse(TolqTagCache.Remove(path));
            Assert.IsNull(TolqTagCache.Get(path));
            StringAssert.DoesNotContain(path, TolqTagCache.Describe());
        }

        [Test]
        public void AReaderFillsTheCacheAndTheNextSaveDropsIt()
        {
            SaveTypeRegistration.RegisterSaveTypes();
            var settings = new TolqSettings(TolqLocation.Memory);
            settings.filenameData.absolutePath = "/saves/tag-cache-reader.tolq";
            byte[] image;
            using (TolqWriter writer = TolqWriter.Create(settings))
            {
                writer.Write<int>("a", 1);
                writer.Write<string>("bb", "x");
                writer.Write<int>("a", 2);
                writer.Write<int>("c", 3);
                image = writer.stream.ReadAll();
            }

            using (TolqReader reader = new TolqReader(image, settings))
            {
                reader.FillTagCache();
                TolqTagIndex index = TolqTagCache.Get(settings.filenameData.absolutePath);
                Assert.AreSame(index, reader.tagIndex);
                // Int32 under a one-letter tag is 17 bytes, "x" under "bb" 16.
                StringAssert.StartsWith("[tag: a, tagPosition: 0, dataPosition: 7, nextPosition: 17]\n" +
                                        "[tag: bb, tagPosition: 17, dataPosition: 25, nextPosition: 33]\n" +
                                        "[tag: c, tagPosition: 50, dataPosition: 57, nextPosition: 67]\n", index.ToString());
                Assert.AreEqual(3, reader.Read<int>("c"));
                Assert.AreEqual(1, reader.Read<int>("a"), "the first of two entries under one tag, as a scan finds it");
            }

            using (TolqWriter writer = TolqWriter.Create(settings))
            {
                writer.Write<int>("c", 4);
                writer.Save();
            }
            Assert.IsNull(TolqTagCache.Get(settings.filenameData.absolutePath), "the save changed the layout the index described");
        }
    }
}
