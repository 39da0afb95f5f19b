// The start-up check for newer game data on the loopback back end: the exact
// version or the version-less fallback, the debug flag, unreadable records,
// being offline and a failed query.
using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class RemoteDataTests
    {
        static int s_Apps;
        RemoteDataController controller;
        List<bool> outcomes;
        int offline;

        [SetUp]
        public void Start()
        {
            ScriptTestSetUp.UseTestSettings();
            PlayerPrefs.DeleteAll();
            BackendPeer.Client();
            ScriptTestSetUp.Config("com.remote.app" + (++s_Apps), "2.0");
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            GameDataTests.BuiltIn(GameDataTests.Data(5), AppConfigHolder.ActiveConfig().identifier);
            controller = TestEngine.AddScript<RemoteDataController>("remote data");
            outcomes = new List<bool>();
            offline = 0;
            RemoteDataController.OnDataChecked += Checked;
            RemoteDataController.OnOffline += Offline;
        }

        [TearDown]
        public void Stop()
        {
            RemoteDataController.OnDataChecked -= Checked;
            RemoteDataController.OnOffline -= Offline;
            TestEngine.SetReachabilityFlags(2);
            QortaEngine.Object.DestroyImmediateDefault(controller.gameObject);
        }

        void Checked(bool ok) { outcomes.Add(ok); }
        void Offline() { ++offline; }

        static void Record(string version, bool debug, string xml)
        {
            ParseInstance record = ParseClassRef.Named(RemoteDataController.GameDataClass).CreateObject();
            record.Set(RemoteDataController.AppField, AppConfigHolder.ActiveConfig().identifier);
            record.Set(RemoteDataController.VersionField, version);
            record.Set(RemoteDataController.DebugField, debug);
            record.Set(RemoteDataController.DataField, xml);
            record.Create();
            BackendPeer.Until(() => record.done);
            Assert.IsNull(record.error);
        }

        static string Xml(int version) { return XmlRecords.Write(GameDataTests.Data(version)); }

        bool Check()
        {
            controller.StartCheck();
            BackendPeer.Until(() => outcomes.Count > 0);
            Assert.AreEqual(1, outcomes.Count);
            return outcomes[0];
        }

        // Server records (version, debug flag, data version; 0 unreadable), the
        // outcome and the version in use afterwards (local data is version 5).
        [TestCase("2.0:false:5", true, 5)]
        [TestCase("2.0:false:8", true, 8)]
        [TestCase(":false:7", true, 7)]
        [TestCase(":false:3", true, 5)]
        [TestCase(":false:7|2.0:false:6", true, 6)]
        [TestCase("2.0:true:9", false, 5)]
        [TestCase("2.0:false:0|:false:9", false, 5)]
        [TestCase("1.0:false:9", false, 5)]
        [TestCase("", false, 5)]
        public void ServerRecords(string records, bool ok, int versionAfter)
        {
            foreach (string record in records.Split(new[] { '|' }, StringSplitOptions.RemoveEmptyEntries))
            {
                string[] parts = record.Split(':');
                int data = int.Parse(parts[2]);
                Record(parts[0], bool.Parse(parts[1]), data == 0 ? "<GameData><version>x" : Xml(data));
            }
            Assert.AreEqual(ok, Check());
            Assert.AreEqual(versionAfter, GameDataHolder.Instance().GetData().version);
            Assert.AreEqual(versionAfter, SaveHelper.LoadXml<GameData>(GameDataHolder.SaveKey).version);
        }

        [Test]
        public void TheQueryAsksForThisApplication()
        {
            BackendPeer.Seen();
            Check();
            string query = BackendPeer.Seen().Single();
            string where = Uri.UnescapeDataString(query.Substring(query.IndexOf("where=") + 6).Split(' ')[0]);
            Assert.AreEqual("{\"appId\":\"" + AppConfigHolder.ActiveConfig().identifier + "\"}", where);
            Assert.AreEqual("{\"a\":\"1\",\"b\":\"2\"}",
                            BackendRequestRunner.WhereText(new Dictionary<string, string> { { "a", "1" }, { "b", "2" } }));
            Assert.AreEqual("", BackendRequestRunner.WhereText(null));
        }

        [Test]
        public void OfflineSendsNothing()
        {
            BackendPeer.Seen();
            TestEngine.SetReachabilityFlags(0);
            controller.StartCheck();
            TestEngine.Frames(3);
            Assert.AreEqual(1, offline);
            Assert.AreEqual(0, outcomes.Count);
            Assert.AreEqual(0, BackendPeer.Seen().Length);
        }

        [Test]
        public void AFailedQueryCallsBack()
        {
            ParseRestClient.Instance.apiKey = "wrong";
            Assert.IsFalse(Check());
        }
    }
}
