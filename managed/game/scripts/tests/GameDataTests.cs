// The game data holder: built-in text asset against the saved copy, settings
// by name; and the player's record across restarts and damage.
using System;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class GameDataTests
    {
        [SetUp]
        public void Clean()
        {
            ScriptTestSetUp.UseTestSettings();
            ScriptTestSetUp.Config();
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            PlayerPrefs.DeleteAll();
        }

        public static GameData Data(int version, params string[] settings)
        {
            GameData data = new GameData { version = version };
            for (int i = 0; i + 1 < settings.Length; i += 2)
                data.settings.Add(new GameSetting { name = settings[i], value = settings[i + 1] });
            data.adSettings.networkWeights.Add(new AdNetworkWeight { network = AdNetworkType.MediationNetwork, weight = 3 });
            data.promotion.categories.Add(new QVCategoryProfile { key = "k", order = 2 });
            return data;
        }

        public static void BuiltIn(GameData data, string identifier = "com.test.game")
        {
            TestEngine.AddTextResource(GameDataHolder.ResourcePrefix + identifier, Encoding.UTF8.GetBytes(XmlRecords.Write(data)));
        }

        // Saved and built-in versions, with the version used and the one saved afterwards.
        [TestCase(3, 4, 4, 3)]
        [TestCase(4, 4, 4, 4)]
        [TestCase(5, 4, 5, 5)]
        [TestCase(-1, 4, 4, 4)]
        public void TheNewerDataWins(int saved, int builtIn, int used, int savedAfter)
        {
            if (saved >= 0)
                SaveHelper.SaveXml(GameDataHolder.SaveKey, Data(saved));
            BuiltIn(Data(builtIn, "n", "12"));
            Assert.AreEqual(used, GameDataHolder.Instance().GetData().version);
            Assert.AreEqual(savedAfter, SaveHelper.LoadXml<GameData>(GameDataHolder.SaveKey).version);
            Assert.AreEqual(AdNetworkType.MediationNetwork, GameDataHolder.Instance().GetAdSettings().networkWeights[0].network);
        }

        [Test]
        public void SettingsByName()
        {
            BuiltIn(Data(1, "count", "12", "ratio", "0.5", "name", "x"));
            GameDataHolder holder = GameDataHolder.Instance();
            Assert.AreEqual(12, holder.GetSetting<int>("count"));
            Assert.AreEqual(0.5f, holder.GetSetting<float>("ratio"));
            Assert.AreEqual(0, holder.GetSetting<int>("missing"));
            Assert.AreEqual("x", holder.GetSetting<string>("name"));
        }

        [Test]
        public void UnreadableDataFallsBackAndNoneStopsTheStart()
        {
            TestEngine.AddTextResource(GameDataHolder.ResourcePrefix + "com.test.game", Encoding.UTF8.GetBytes("<broken"));
            SaveHelper.SaveXml(GameDataHolder.SaveKey, Data(2));
            Assert.AreEqual(2, GameDataHolder.Instance().GetData().version);
            GameDataHolder.Reset();
            PlayerPrefs.DeleteAll();
            Assert.Throws<InvalidOperationException>(() => GameDataHolder.Instance());
            Assert.Throws<InvalidOperationException>(() => GameDataHolder.Instance(), "and again on the next request");
        }

        [Test]
        public void ApplyUpdateSaves()
        {
            BuiltIn(Data(1));
            GameDataHolder.Instance().ApplyUpdate(Data(9));
            GameDataHolder.Reset();
            Assert.AreEqual(9, GameDataHolder.Instance().GetData().version);
        }

        [Test]
        public void AFirstStartMakesARecordThatSurvivesARestart()
        {
            SaveDataController first = TestEngine.AddScript<SaveDataController>("save");
            first.Load();
            PlayerSaveData data = first.data;
            Assert.AreEqual(new object[] { 1, 0, 0, 0, new DateTime(2012, 1, 1) },
                            new object[] { data.stage, data.points, data.bonusPoints, data.ratedVersions.Count, data.lastPauseTime });
            Assert.IsTrue(Tolq.Exists(first.fileName, SaveHelper.settings));
            first.data.stage = 4;
            first.AddRatedVersion("1.0");
            first.AddRatedVersion("1.0");
            Drop(first);

            SaveDataController second = TestEngine.AddScript<SaveDataController>("save again");
            second.Load();
            Assert.AreEqual(4, second.data.stage);
            CollectionAssert.AreEqual(new[] { "1.0", "1.0" }, second.data.ratedVersions);
            Drop(second);
        }

        [Test]
        public void AnUnreadableRecordIsKeptBeforeAFreshOne()
        {
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save");
            Tolq.Save("<PlayerSaveData><stage>not a number", controller.fileName, SaveHelper.settings);
            string storedText = PlayerPrefs.GetStringOrEmpty(controller.fileName);
            controller.Load();
            Assert.AreEqual(1, controller.data.stage);
            CollectionAssert.AreEqual(Encoding.UTF8.GetBytes(storedText), Kept(controller.fileName + SaveDataController.UnreadableSuffix));
            Drop(controller);
        }

        [Test]
        public void AStoredTextThatIsNoSaveAtAllIsKeptAsItIs()
        {
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save");
            const string damaged = "%% not base64 %%";
            PlayerPrefs.SetStringOrThrow(controller.fileName, damaged);
            controller.Load();
            Assert.AreEqual(1, controller.data.stage);
            Assert.AreEqual(damaged, Encoding.UTF8.GetString(Kept(controller.fileName + SaveDataController.UnreadableSuffix)));
            Drop(controller);
        }

        // A damaged record never costs the progress saved before it: the
        // bytes go aside, the last good save is read and written back, and
        // one line says so (no raw exception).
        [TestCase("<PlayerSaveData><stage>not a number", true)]
        [TestCase("%% not base64 %%", false)]
        public void ADamagedRecordLeavesTheLastGoodSave(string damage, bool throughTheKit)
        {
            SaveStageTwo();
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save again");
            try
            {
                if (throughTheKit)
                    Tolq.Save(damage, controller.fileName, SaveHelper.settings);
                else
                    PlayerPrefs.SetStringOrThrow(controller.fileName, damage);
                string kept = PlayerPrefs.GetStringOrEmpty(controller.fileName);
                using (LogRecord log = new LogRecord())
                {
                    controller.Load();
                    string heard = string.Join("\n", log.Lines.ToArray());
                    Assert.AreEqual(0, log.Count(LogType.Error), heard);
                    Assert.AreEqual(1, log.Count(LogType.Warning), heard);
                    Assert.IsTrue(log.Any("SaveDataController: the save could not be read ("), heard);
                    Assert.IsTrue(log.Any("it is kept under " + controller.fileName + SaveDataController.UnreadableSuffix +
                                          " and the last good save (stage 2, 3 points) is read in its place"), heard);
                    Assert.IsFalse(log.Any("   at "), "no stack trace: " + heard);
                }
                Assert.AreEqual(new[] { 2, 3 }, new[] { controller.data.stage, controller.data.points });
                Assert.AreEqual(kept, Encoding.UTF8.GetString(Kept(controller.fileName + SaveDataController.UnreadableSuffix)));
            }
            finally
            {
                Drop(controller);
            }
            // The record itself is good again.
            LoadsStageTwoQuietly();
        }

        // The record's entry gone from the store (its key damaged) while its
        // copy is there: the copy is read and written back, not a new save
        // written over it.
        [Test]
        public void ARecordThatIsGoneLeavesTheLastGoodSave()
        {
            SaveStageTwo();
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save again");
            try
            {
                PlayerPrefs.DeleteKey(controller.fileName);
                using (LogRecord log = new LogRecord())
                {
                    controller.Load();
                    string heard = string.Join("\n", log.Lines.ToArray());
                    Assert.AreEqual(0, log.Count(LogType.Error), heard);
                    Assert.AreEqual(1, log.Count(LogType.Warning), heard);
                    Assert.IsTrue(log.Any("SaveDataController: the save is missing and the last good save " +
                                          "(stage 2, 3 points) is read in its place"), heard);
                    Assert.IsFalse(log.Any("a new save was created"), heard);
                }
                Assert.AreEqual(new[] { 2, 3 }, new[] { controller.data.stage, controller.data.points });
                Assert.IsTrue(PlayerPrefs.HasKey(controller.fileName), "the record is written back");
            }
            finally
            {
                Drop(controller);
            }
            LoadsStageTwoQuietly();
        }

        // A record whose stored text decodes to none: the controller's own
        // words, no raw exception.
        [Test]
        public void ARecordThatHoldsNoTextIsToldInTheControllersWords()
        {
            SaveStageTwo();
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save again");
            try
            {
                // A store entry of no bytes: the kit finds no text in it.
                Tolq.SaveRaw(new byte[0], controller.fileName, SaveHelper.settings);
                using (LogRecord log = new LogRecord())
                {
                    controller.Load();
                    string heard = string.Join("\n", log.Lines.ToArray());
                    Assert.AreEqual(1, log.Count(LogType.Warning), heard);
                    Assert.IsTrue(log.Any("SaveDataController: the save could not be read (it holds no text); it is kept under " +
                                          controller.fileName + SaveDataController.UnreadableSuffix), heard);
                    Assert.IsFalse(log.Any("Value cannot be null"), heard);
                }
                Assert.AreEqual(2, controller.data.stage);
            }
            finally
            {
                Drop(controller);
            }
        }

        // The copy damaged while the record is good: its bytes go aside with
        // a line saying so, and it is written again from the record, so a
        // later damage of the record still finds stage 2.
        [Test]
        public void ADamagedLastGoodSaveIsKeptAsideAndWrittenAgain()
        {
            SaveStageTwo();
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save again");
            byte[] garbage = Encoding.UTF8.GetBytes("%% not a save %%");
            try
            {
                System.IO.File.WriteAllBytes(controller.LastGoodPath, garbage);
                using (LogRecord log = new LogRecord())
                {
                    controller.Load();
                    string heard = string.Join("\n", log.Lines.ToArray());
                    Assert.AreEqual(0, log.Count(LogType.Error), heard);
                    Assert.AreEqual(1, log.Count(LogType.Warning), heard);
                    Assert.IsTrue(log.Any("SaveDataController: the last good save could not be read ("), heard);
                    Assert.IsTrue(log.Any("it is kept under " + controller.fileName + SaveDataController.LastGoodSuffix +
                                          SaveDataController.UnreadableSuffix + ", and it is written again from the save"), heard);
                }
                CollectionAssert.AreEqual(garbage, Kept(controller.fileName + SaveDataController.LastGoodSuffix + SaveDataController.UnreadableSuffix));
                PlayerPrefs.SetStringOrThrow(controller.fileName, "%% damaged %%");
            }
            finally
            {
                Drop(controller);
            }
            SaveDataController again = TestEngine.AddScript<SaveDataController>("third");
            try
            {
                again.Load();
                Assert.AreEqual(new[] { 2, 3 }, new[] { again.data.stage, again.data.points });
            }
            finally
            {
                Drop(again);
            }
        }

        // Both damaged: both kept aside, and the one line says what happened
        // to each before the new save.
        [TestCase(true)]
        [TestCase(false)]
        public void BothDamagedAreKeptAsideAndTold(bool recordThere)
        {
            SaveStageTwo();
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save again");
            try
            {
                if (recordThere)
                    PlayerPrefs.SetStringOrThrow(controller.fileName, "%% damaged %%");
                else
                    PlayerPrefs.DeleteKey(controller.fileName);
                System.IO.File.WriteAllBytes(controller.LastGoodPath, Encoding.UTF8.GetBytes("%% copy %%"));
                using (LogRecord log = new LogRecord())
                {
                    controller.Load();
                    string heard = string.Join("\n", log.Lines.ToArray());
                    Assert.AreEqual(1, log.Count(LogType.Warning), heard);
                    Assert.IsTrue(log.Any((recordThere ? "SaveDataController: the save could not be read (" : "SaveDataController: the save is missing") ), heard);
                    Assert.IsTrue(log.Any("the last good save could not be read either ("), heard);
                    Assert.IsTrue(log.Any("it is kept under " + controller.fileName + SaveDataController.LastGoodSuffix +
                                          SaveDataController.UnreadableSuffix + ", and a new save was created"), heard);
                    Assert.IsFalse(log.Any("no good save before it"), heard);
                }
                Assert.AreEqual(1, controller.data.stage);
                Assert.AreEqual("%% copy %%", Encoding.UTF8.GetString(Kept(controller.fileName + SaveDataController.LastGoodSuffix + SaveDataController.UnreadableSuffix)));
                if (recordThere)
                    Assert.AreEqual("%% damaged %%", Encoding.UTF8.GetString(Kept(controller.fileName + SaveDataController.UnreadableSuffix)));
            }
            finally
            {
                Drop(controller);
            }
        }

        // A store an earlier build wrote keeps the copy as a preference entry:
        // it is still read, and the next save moves it to its file.
        [Test]
        public void AnEarlierBuildsCopyIsReadAndMovedToItsFile()
        {
            SaveStageTwo();
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save again");
            string copyKey = controller.fileName + SaveDataController.LastGoodSuffix;
            try
            {
                PlayerPrefs.SetStringOrThrow(copyKey, PlayerPrefs.GetStringOrEmpty(controller.fileName));
                System.IO.File.Delete(controller.LastGoodPath);
                PlayerPrefs.SetStringOrThrow(controller.fileName, "%% damaged %%");
                using (LogRecord log = new LogRecord())
                {
                    controller.Load();
                    Assert.IsTrue(log.Any("the last good save (stage 2, 3 points) is read in its place"), string.Join("\n", log.Lines.ToArray()));
                }
                Assert.AreEqual(new[] { 2, 3 }, new[] { controller.data.stage, controller.data.points });
                // Moved by the load itself: the store's file, whose damage
                // this load just mended, no longer holds the only copy.
                Assert.IsTrue(System.IO.File.Exists(controller.LastGoodPath), "the load writes the copy's file");
                Assert.IsFalse(PlayerPrefs.HasKey(copyKey), "the earlier entry is gone once the file holds the copy");
                controller.Save();
                Assert.IsTrue(System.IO.File.Exists(controller.LastGoodPath));
                Assert.IsFalse(PlayerPrefs.HasKey(copyKey));
            }
            finally
            {
                Drop(controller);
            }
            LoadsStageTwoQuietly();
        }

        // A Loaded handler that loads again is refused with an error, once,
        // and the record the first load gave stays.
        [Test]
        public void ALoadFromALoadedHandlerIsRefused()
        {
            SaveDataController controller = TestEngine.AddScript<SaveDataController>("save");
            int heard = 0;
            System.Action again = () =>
            {
                if (++heard < 100)
                    controller.Load();
            };
            SaveDataController.Loaded += again;
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    controller.Load();
                    Assert.AreEqual(1, heard, string.Join("\n", log.Lines.ToArray()));
                    Assert.AreEqual(1, log.Count(LogType.Error), string.Join("\n", log.Lines.ToArray()));
                    Assert.IsTrue(log.Any("SaveDataController: Load was called from a Loaded handler; the nested call was refused."));
                }
                Assert.IsNotNull(controller.data);
                Assert.AreEqual(1, controller.data.stage);
                // Outside a handler, loading works again.
                controller.Load();
                Assert.AreEqual(2, heard);
            }
            finally
            {
                SaveDataController.Loaded -= again;
                Drop(controller);
            }
        }

        [Test]
        public void ASecondControllerRemovesItself()
        {
            SaveDataController first = TestEngine.AddScript<SaveDataController>("first");
            // The second removes its game object while it wakes.
            Assert.Throws<ArgumentException>(() => TestEngine.AddScript<SaveDataController>("second"));
            Assert.AreSame(first, SaveDataController.Instance);
            Assert.AreEqual(1, QortaEngine.Object.FindObjectsOfType(typeof(SaveDataController)).Length);
            Drop(first);
        }

        // A record at stage 2 with 3 points, saved by a controller that is gone.
        static void SaveStageTwo()
        {
            SaveDataController first = TestEngine.AddScript<SaveDataController>("save");
            first.Load();
            first.data.stage = 2;
            first.data.points = 3;
            first.Save();
            Drop(first);
        }

        // The next start reads stage 2 from the record itself, with no warning.
        static void LoadsStageTwoQuietly()
        {
            SaveDataController again = TestEngine.AddScript<SaveDataController>("third");
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    again.Load();
                    Assert.AreEqual(0, log.Count(LogType.Warning), string.Join("\n", log.Lines.ToArray()));
                }
                Assert.AreEqual(2, again.data.stage);
            }
            finally
            {
                Drop(again);
            }
        }

        static byte[] Kept(string name) { return System.IO.File.ReadAllBytes(System.IO.Path.Combine(SaveDataController.KeptFolder, name)); }

        static void Drop(Component component) { QortaEngine.Object.DestroyImmediateDefault(component.gameObject); }
    }
}
