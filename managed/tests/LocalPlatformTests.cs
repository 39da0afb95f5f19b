// The in-memory social back end: sign-in fills the sample data once, every
// request answers at once from it, and reports update what they find.
using System;
using System.Linq;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.SocialPlatforms;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.Tests
{
    public class LocalPlatformTests
    {
        LocalPlatform m_Platform;

        [SetUp]
        public void SignIn()
        {
            m_Platform = new LocalPlatform();
            SocialApi.Active = m_Platform;
            bool signedIn = false;
            SocialApi.localUser.Authenticate(ok => signedIn = ok);
            Assert.IsTrue(signedIn);
        }

        [TearDown]
        public void Restore() { SocialApi.Active = null; }

        static string BoardId()
        {
            string id = null;
            SocialApi.LoadScores("Leaderboard01", scores => id = scores.Length > 0 ? scores[0].leaderboardID : null);
            return id;
        }

        IScore[] Scores(string id)
        {
            IScore[] loaded = null;
            SocialApi.LoadScores(id, scores => loaded = scores);
            return loaded;
        }

        [Test]
        public void ScoresRankByValueWhileTheArrayKeepsItsOrder()
        {
            string board = BoardId();
            Assert.IsNotNull(board, "the sample leaderboard has scores");
            IScore[] scores = Scores(board);
            CollectionAssert.AreEqual(new long[] { 300, 255, 55, 10 }, scores.Select(s => s.value).ToArray());
            CollectionAssert.AreEqual(new[] { 1, 2, 3, 4 }, scores.Select(s => s.rank).ToArray());

            bool reported = false;
            SocialApi.ReportScore(500, board, ok => reported = ok);
            Assert.IsTrue(reported);
            scores = Scores(board);
            Assert.AreEqual(5, scores.Length);
            Assert.AreEqual(500, scores[4].value, "a new score goes last in the array");
            Assert.AreEqual(1, scores[4].rank);
            Assert.AreEqual(SocialApi.localUser.id, scores[4].userID);
            CollectionAssert.AreEqual(new[] { 2, 3, 4, 5 }, scores.Take(4).Select(s => s.rank).ToArray());

            IScore[] unknown = null;
            bool? unknownReport = null;
            SocialApi.LoadScores("no such board", s => unknown = s);
            SocialApi.ReportScore(1, "no such board", ok => unknownReport = ok);
            Assert.AreEqual(0, unknown.Length);
            Assert.AreEqual(false, unknownReport);
        }

        [Test]
        public void ALeaderboardLoadCopiesTheBoardAndFindsTheLocalScore()
        {
            string board = BoardId();
            SocialApi.ReportScore(42, board, null);
            ILeaderboard query = SocialApi.CreateLeaderboard();
            query.id = board;
            bool loaded = false;
            query.LoadScores(ok => loaded = ok);
            Assert.IsTrue(loaded);
            Assert.IsFalse(query.loading);
            Assert.AreEqual(5u, query.maxRange);
            Assert.AreEqual(42, query.localUserScore.value);
            Assert.AreEqual(4, query.localUserScore.rank, "42 ranks above the sample 10");
        }

        [Test]
        public void ProgressReportsUpdateOneAchievementInPlace()
        {
            string id = null;
            SocialApi.LoadAchievementDescriptions(d => id = d[0].id);
            var cases = new[] {
                new { progress = 100.0, percent = 100.0, completed = true },
                new { progress = 50.0, percent = 100.0, completed = true },
            };
            foreach (var c in cases)
            {
                bool? answer = null;
                SocialApi.ReportProgress(id, c.progress, ok => answer = ok);
                Assert.AreEqual(true, answer, "report of " + c.progress);
                IAchievement[] achievements = null;
                SocialApi.LoadAchievements(a => achievements = a);
                Assert.AreEqual(1, achievements.Length, "one achievement per id after " + c.progress);
                Assert.AreEqual(c.percent, achievements[0].percentCompleted, "after " + c.progress);
                Assert.AreEqual(c.completed, achievements[0].completed, "after " + c.progress);
            }

            bool? unknown = null;
            SocialApi.ReportProgress("no such achievement", 10.0, ok => unknown = ok);
            Assert.AreEqual(false, unknown);
            foreach (double hostile in new[] { double.NaN, double.PositiveInfinity })
            {
                bool? refused = null;
                SocialApi.ReportProgress(id, hostile, ok => refused = ok);
                Assert.AreEqual(false, refused, hostile.ToString());
            }
            IAchievement[] kept = null;
            SocialApi.LoadAchievements(a => kept = a);
            Assert.AreEqual(100.0, kept[0].percentCompleted, "a refused report changes nothing");
        }

        [Test]
        public void UsersComeBeforeFriendsOfTheSameId()
        {
            IUserProfile[] friends = null;
            ILocalUser user = SocialApi.localUser;
            user.LoadFriends(ok => friends = user.friends);
            Assert.AreEqual(3, friends.Length);
            string friendId = friends[1].id;
            IUserProfile[] users = null;
            SocialApi.LoadUsers(new[] { "1004", friendId, "nobody" }, u => users = u);
            CollectionAssert.AreEqual(new[] { "1004", friendId }, users.Select(u => u.id).ToArray());
            Assert.IsFalse(users[0].isFriend);
            Assert.IsTrue(users[1].isFriend);
        }

        [Test]
        public void SigningInTwiceKeepsOneCopyOfTheSampleData()
        {
            SocialApi.localUser.Authenticate(null);
            ILocalUser user = SocialApi.localUser;
            user.LoadFriends(null);
            Assert.AreEqual(3, user.friends.Length);
            Assert.AreEqual(4, Scores(BoardId()).Length, "one sample leaderboard with its four scores");
        }

        [Test]
        public void TheSampleImageIsGreyAlongTheFirstRowAndColumn()
        {
            Texture2D image = SocialApi.localUser.image;
            Assert.AreEqual(32, image.width);
            var grey = new Color(0.5f, 0.5f, 0.5f, 1.0f);
            foreach (var p in new[] { new[] { 0, 0 }, new[] { 5, 0 }, new[] { 0, 9 }, new[] { 31, 0 }, new[] { 2, 1 } })
                Assert.That(Vector4.Distance((Vector4)image.GetPixel(p[0], p[1]), (Vector4)grey), Is.LessThan(0.01f), "(" + p[0] + ", " + p[1] + ")");
            foreach (var p in new[] { new[] { 1, 1 }, new[] { 3, 5 }, new[] { 31, 31 } })
                Assert.AreEqual(Color.white, image.GetPixel(p[0], p[1]), "(" + p[0] + ", " + p[1] + ")");
        }
    }
}
