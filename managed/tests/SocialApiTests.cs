// The social API's entry point and data objects: the lazily chosen back end,
// the data objects forwarding to whatever back end is current, and their defaults.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.SocialPlatforms;
using QortaEngine.SocialPlatforms.GameCenter;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.Tests
{
    public class SocialApiTests
    {
        // A back end that records what reaches it.
        class ProgressProbe : ISocialPlatform
        {
            public readonly List<string> Calls = new List<string>();
            public ILocalUser localUser { get { return null; } }
            public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback) {}
            public void ReportProgress(string id, double progress, Action<bool> callback) { Calls.Add("progress " + id + " " + progress); }
            public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback) {}
            public void LoadAchievements(Action<IAchievement[]> callback) {}
            public IAchievement CreateAchievement() { return null; }
            public void ReportScore(long score, string board, Action<bool> callback) { Calls.Add("score " + board + " " + score); }
            public void LoadScores(string leaderboardID, Action<IScore[]> callback) {}
            public ILeaderboard CreateLeaderboard() { return null; }
            public void ShowAchievementsUI() {}
            public void ShowLeaderboardUI() {}
            public void Authenticate(ILocalUser user, Action<bool> callback) {}
            public void LoadFriends(ILocalUser user, Action<bool> callback) {}
            public void LoadScores(ILeaderboard board, Action<bool> callback) { Calls.Add("board " + board.id); }
            public bool GetLoading(ILeaderboard board) { Calls.Add("loading " + board.id); return true; }
        }

        [TearDown]
        public void Restore() { SocialApi.Active = null; }

        [Test]
        public void TheGameCenterBackEndIsChosenOnFirstUseAndKept()
        {
            SocialApi.Active = null;
            ISocialPlatform first = SocialApi.Active;
            Assert.IsInstanceOf<GameCenterPlatform>(first);
            Assert.AreSame(first, SocialApi.Active, "a second read must not choose again");
            SocialApi.Active = null;
            Assert.AreNotSame(first, SocialApi.Active, "after null the next read chooses a fresh back end");
            Assert.IsInstanceOf<GameCenterPlatform>(SocialApi.Active);
        }

        [Test]
        public void DataObjectsForwardToTheBackEndCurrentWhenTheyAreUsed()
        {
            var achievement = new Achievement("first", 40.0);
            var score = new Score("board", 12);
            var board = new Leaderboard();
            board.id = "weekly";
            var probe = new ProgressProbe();
            SocialApi.Active = probe;
            achievement.ReportProgress(null);
            score.ReportScore(null);
            board.LoadScores(null);
            Assert.IsTrue(board.loading, "loading is the back end's answer, not the stored flag");
            CollectionAssert.AreEqual(new[] { "progress first 40", "score board 12", "board weekly", "loading weekly" }, probe.Calls);
        }

        [Test]
        public void NewObjectsStartFromTheirDefaults()
        {
            var board = new Leaderboard();
            Assert.AreEqual(1, board.range.from);
            Assert.AreEqual(10, board.range.count);
            Assert.AreEqual(UserScope.Global, board.userScope);
            Assert.AreEqual(TimeScope.AllTime, board.timeScope);
            Assert.AreEqual(0u, board.maxRange);
            Assert.AreEqual(0, board.scores.Length);
            Assert.AreEqual(0, board.GetUserFilter().Length);

            var score = new Score("board", 5);
            Assert.AreEqual(-1, score.rank);
            Assert.AreEqual("", score.formattedValue);
            Assert.AreEqual(new UserProfile().id, score.userID, "a new score belongs to the default user");

            var achievement = new Achievement("first", 50.0);
            Assert.AreEqual(DateTime.MinValue, achievement.lastReportedDate);
            Assert.IsFalse(achievement.completed);
            Assert.IsFalse(achievement.hidden);

            var profile = new UserProfile("name", "7", true);
            Assert.AreEqual(UserState.Offline, profile.state);
            Assert.AreEqual((UserState)3, profile.state);
            Assert.AreEqual(0, new LocalUser().friends.Length);
        }
    }
}
