// The game's classes meeting on one play field: the road of a tap from the
// creature's relay to the saved point, the creatures earned while away through
// the spawner, a rewarded video's bonus point with the ad notices, and the
// bonus mode as the spawner, the catcher, the music and the director see it.
using System;
using MediationKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using UtilityKit;

namespace GameScripts.Tests
{
    [TestFixture]
    public class GameRoadTests : PlayFieldScene
    {
        static readonly string[] RateButtons = { GameDirector.RateButtonKey, GameDirector.LaterButtonKey };

        // Points saved before the pop; the events of the pop, the stage and points saved after.
        [TestCase(0, new[] { "progress 1/10" }, 1, 1)]
        [TestCase(9, new[] { "stage 2", "progress 0/20" }, 2, 0)]
        public void ATapOnACreatureEndsInASavedPoint(int points, string[] events, int stage, int pointsAfter)
        {
            Build(1, Record(1, points));
            spawner.SpawnOne();
            CreaturesResponseController creature = pooled[0];

            Tap(creature);
            Assert.AreEqual(1, SoundsPlaying, "the tap sound");
            Assert.AreEqual(CreaturesResponseController.StateApproach, catcher.State);
            Assert.AreEqual(creature.transform.localPosition, catcher.moveTween.to);
            Run(0.3, 0.05);
            Assert.AreEqual(CreaturesResponseController.StateCaught, creature.State);

            Tap(creature);
            Assert.AreEqual(CreaturesResponseController.StateDash, catcher.State);
            Run(0.8, 0.05);
            CollectionAssert.AreEqual(events, heard);
            Assert.IsFalse(creature.gameObject.activeSelf);
            CollectionAssert.AreEqual(new[] { creature.gameObject }, spawner.pool);
            CollectionAssert.IsEmpty(spawner.active);
            Assert.AreEqual(new[] { stage, pointsAfter }, new[] { Stored().stage, Stored().points });

            bool stageUp = stage == 2;
            Assert.AreEqual(stageUp, celebration.IsPlaying());
            Assert.AreEqual(stageUp, !CatchController.CanAct(), "the celebration holds the field's taps");
            if (!stageUp)
                return;
            Assert.AreEqual(catcher.shadowColor, catcher.sprite.color);
            Run(3.6, 0.1);
            Assert.IsFalse(celebration.IsPlaying());
            Assert.AreEqual("atlas2", catcher.sprite.atlas.name, "the catcher takes the new stage's look");
        }

        // The start-up scene's variant table is gone when the play field's
        // creatures wake; its index is not. Role, the variant's second prefix;
        // the prefix the creature takes.
        [TestCase(0, "alt", "alt")]
        [TestCase(0, "", "main")]
        [TestCase(1, "alt", "main")]
        public void CreaturesTakeTheVariantsSettingsAfterTheStartupSceneIsGone(int role, string alternate, string prefix)
        {
            GameObject startup = new GameObject("variants");
            startup.SetActive(false);
            startup.AddComponent<VariantSettingsTable>().variants.Add(new VariantSettings {
                identifier = config.identifier, creaturePrefix = "main", altCreaturePrefix = alternate, canRoam = true, artFacesRight = 1 });
            startup.SetActive(true);
            QortaEngine.Object.DestroyImmediateDefault(startup);
            CreaturesResponseController creature = Creature(role, false, Vector3.zero);
            Assert.AreEqual(new object[] { prefix, true, 1 }, new object[] { creature.spritePrefix, creature.canRoam, creature.artFacesRight });
        }

        // Seconds away, whether it is the start or a resume, whether the
        // spawner comes before the director in the scene; the creatures that arrive.
        [TestCase(100, false, true, 6)]
        [TestCase(100, false, false, 6)]
        [TestCase(100, true, true, 6)]
        [TestCase(100, true, false, 6)]
        [TestCase(36000, false, true, 10)]
        [TestCase(36000, true, false, 10)]
        [TestCase(-600, false, true, 0)]
        [TestCase(-600, true, true, 0)]
        public void CreaturesArriveForTheTimeAway(double secondsAway, bool resume, bool spawnerFirst, int arrived)
        {
            Build(12, Record(1, 0, 0, resume ? 0 : secondsAway), 3, spawnerFirst);
            if (resume)
            {
                Assert.AreEqual(0, spawner.active.Count);
                SaveDataController.Instance.data.lastPauseTime = DateTime.Now.AddSeconds(-secondsAway);
                director.gameObject.SendMessageWithValue("OnApplicationPause", false);
            }
            Assert.AreEqual(director.normalSpawnInterval, spawner.spawnInterval);
            Assert.AreEqual(arrived, spawner.active.Count);
            Assert.AreEqual(arrived, pooled.FindAll(c => c.gameObject.activeSelf).Count);
        }

        [Test]
        public void ARewardedVideoEarnsABonusPointWithTheLoadingNoticeWhileItComes()
        {
            Build(1, Record(1, 0, 1), 3);
            BonusModeController.TryRewardedVideo();
            Assert.IsTrue(overlay.loadingRoot.activeSelf, "loading");
            MediationClient.Tell(MediationAdKind.Incentivized, MediationStates.Available, AdController.RewardedTag);
            MediationClient.Tell(MediationAdKind.Incentivized, MediationStates.Shown, AdController.RewardedTag);
            Assert.IsFalse(overlay.loadingRoot.activeSelf, "shown");
            MediationClient.Tell(MediationAdKind.Incentivized, MediationStates.IncentiveCompleted, AdController.RewardedTag);
            MediationClient.Tell(MediationAdKind.Incentivized, MediationStates.Hidden, AdController.RewardedTag);
            Assert.AreEqual(2, Stored().bonusPoints);
            Assert.IsFalse(overlay.failedRoot.activeSelf);
        }

        // A fetch that fails: the failure notice for its time, the loading notice hidden.
        [TestCase(MediationAdKind.Interstitial, AdController.InterstitialTag)]
        [TestCase(MediationAdKind.Video, AdController.VideoTag)]
        [TestCase(MediationAdKind.Incentivized, AdController.RewardedTag)]
        public void AFailedAdShowsTheFailureNotice(MediationAdKind kind, string tag)
        {
            Build(1, null, 3);
            director.ShowAdNotice();
            MediationClient.Tell(kind, MediationStates.FetchFailed, tag);
            Assert.AreEqual(new[] { false, true }, new[] { overlay.loadingRoot.activeSelf, overlay.failedRoot.activeSelf });
            Run(2.1, 0.1);
            Assert.IsFalse(overlay.failedRoot.activeSelf);
        }

        [Test]
        public void TheBonusModeRunsTheFieldFastAndHoldsTheAdsTimer()
        {
            Build(10, Record());
            director.bonusDuration = 3;
            Assert.IsTrue(ads.interstitial.autoFetch);
            bonus.StartBonus();
            Assert.AreEqual(new object[] { director.bonusSpawnInterval, true, secondMusic, false },
                            new object[] { spawner.spawnInterval, catcher.fastMode, audio.musicSource.clip, ads.interstitial.autoFetch });
            TestEngine.Frames(3);
            Assert.AreEqual(3, spawner.active.Count, "the burst");
            Run(1.05, 0.05);
            Assert.AreEqual(4, spawner.active.Count, "one a second");
            Run(2, 0.05);
            Assert.IsFalse(bonus.isActive);
            Assert.AreEqual(new object[] { director.normalSpawnInterval, false, firstMusic, true, false },
                            new object[] { spawner.spawnInterval, catcher.fastMode, audio.musicSource.clip, ads.interstitial.autoFetch,
                                           director.adsStoppedForBonus });
            int onField = spawner.active.Count;
            Run(14, 0.5);
            Assert.AreEqual(onField, spawner.active.Count, "back to one each 15 s");
        }

        [Test]
        public void ARatingPromptAskedForDuringTheBonusShowsAtItsEnd()
        {
            Build(3, null, 3);
            director.bonusDuration = 2;
            bonus.StartBonus();
            director.ShowRatingPrompt();
            Assert.IsNull(UtilityKitBinding.alertButtons);
            Assert.IsTrue(director.ratingPromptPending);
            Run(2.1, 0.1);
            Assert.AreEqual(RateButtons, UtilityKitBinding.alertButtons);
            Assert.IsFalse(director.ratingPromptPending);
        }

        // From stage 3 on, a creature released after its catch asks for the prompt 2.5 s later.
        [TestCase(2, false)]
        [TestCase(3, true)]
        public void AReleasedCreatureAsksForTheRatingPrompt(int stage, bool asked)
        {
            Build(1, Record(stage), 3);
            spawner.SpawnOne();
            CreaturesResponseController creature = pooled[0];
            creature.caughtTimeout = 1f;
            Tap(creature);
            Run(3.6, 0.1);
            Assert.IsNull(UtilityKitBinding.alertButtons);
            Run(0.5, 0.1);
            Assert.AreEqual(asked ? RateButtons : null, UtilityKitBinding.alertButtons);
        }
    }
}
