// The save helper: records as XML through the save kit, keys still in the
// older format, and records or texts that cannot be read.
using System;
using System.Collections.Generic;
using AnalyticsKit;
using NUnit.Framework;
using QortaEngine;

namespace GameScripts.Tests
{
    [TestFixture]
    public class SaveHelperTests
    {
        const string kKey = "helper-test.xml";

        [SetUp]
        public void Clean()
        {
            ScriptTestSetUp.UseTestSettings();
            PlayerPrefs.DeleteKey(kKey);
            PlayerPrefs.DeleteKey(SaveHelper.MigrationFlag(kKey));
        }

        public class Record
        {
            public string text;
            public XmlDictionary<string, int> counts = new XmlDictionary<string, int>();
        }

        [Test]
        public void RecordsRoundTripEncrypted()
        {
            Record record = new Record { text = "é <&> 😀" };
            record.counts["a"] = 1;
            record.counts["b"] = -2;
            SaveHelper.SaveXml(kKey, record);
            StringAssert.DoesNotContain("counts", System.Text.Encoding.UTF8.GetString(Convert.FromBase64String(PlayerPrefs.GetStringOrEmpty(kKey))));
            Record back = SaveHelper.LoadXml<Record>(kKey);
            Assert.AreEqual(record.text, back.text);
            CollectionAssert.AreEquivalent(record.counts, back.counts);
            Assert.AreEqual(1, PlayerPrefs.GetIntDefault(SaveHelper.MigrationFlag(kKey)), "the kit's entry is no legacy value");
        }

        // What is stored, the flag before, and the value and flag after.
        [TestCase(0, "legacy", "old", 0)]
        [TestCase(0, "current", "new", 1)]
        [TestCase(1, "current", "new", 1)]
        public void MigrationFlags(int flagBefore, string stored, string expected, int flagAfter)
        {
            if (stored == "legacy")
                PlayerPrefs.SetStringOrThrow(kKey, Convert.ToBase64String(LegacyWriter.Entry("", new byte[] { 1 }, new byte[] { 3, 0x6f, 0x6c, 0x64 })));
            else if (stored == "current")
                Tolq.Save("new", kKey, SaveHelper.settings);
            PlayerPrefs.SetIntOrThrow(SaveHelper.MigrationFlag(kKey), flagBefore);
            Assert.AreEqual(expected, SaveHelper.Load<string>(kKey));
            Assert.AreEqual(flagAfter, PlayerPrefs.GetIntDefault(SaveHelper.MigrationFlag(kKey)));
        }

        [Test]
        public void AMissingRecordIsAWarningWithoutAnEvent()
        {
            using (LogRecord log = new LogRecord())
            {
                Assert.IsNull(SaveHelper.LoadXml<Record>(kKey));
                Assert.AreEqual(1, log.Count(LogType.Warning));
                Assert.AreEqual(0, log.Count(LogType.Error));
            }
            Assert.AreEqual(0, AnalyticsAgent.events.Count);
        }

        // Texts the XML reader refuses: each gives none, an error and an event with the exception.
        [TestCase("<Record><text>open")]
        [TestCase("not xml at all")]
        [TestCase("<!DOCTYPE Record [<!ENTITY e \"boom\">]><Record><text>&e;</text></Record>")]
        [TestCase("<!DOCTYPE Record SYSTEM \"file:///etc/passwd\"><Record/>")]
        [TestCase("<Other/>")]
        public void UnreadableTextsGiveNone(string text)
        {
            using (LogRecord log = new LogRecord())
            {
                Assert.IsNull(SaveHelper.DeserializeXml<Record>(text));
                Assert.AreEqual(1, log.Count(LogType.Error));
            }
            Assert.AreEqual(1, AnalyticsAgent.events.Count);
            StringAssert.Contains("Exception", AnalyticsAgent.events[0].parameters["error"]);

            Tolq.Save(text, kKey, SaveHelper.settings);
            PlayerPrefs.SetIntOrThrow(SaveHelper.MigrationFlag(kKey), 1);
            Assert.IsNull(SaveHelper.LoadXml<Record>(kKey));
            Assert.AreEqual(2, AnalyticsAgent.events.Count);
            Assert.AreNotEqual(AnalyticsAgent.events[0].name, AnalyticsAgent.events[1].name);
        }

        [Test]
        public void ASaveThatFailsIsLoggedNotRaised()
        {
            using (LogRecord log = new LogRecord())
            {
                SaveHelper.SaveXml(kKey, new Dictionary<string, int>());   // no XML form
                Assert.AreEqual(1, log.Count(LogType.Error));
            }
            Assert.AreEqual(1, AnalyticsAgent.events.Count);
            Assert.IsFalse(PlayerPrefs.HasKey(kKey));
        }
    }
}
