// The Game Center back end over the device's game service: sign-in, friends
// with photos, users, progress through the cache, scores and leaderboards,
// each completion arriving on a frame of its own; then the same flow on the
// in-memory back end.
using System;
using System.Linq;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.SocialPlatforms;
using QortaEngine.SocialPlatforms.GameCenter;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.Tests
{
    public class GameCenterPlatformTests
    {
        const string kFixture = @"{
            ""localPlayer"": {""alias"": ""Ann"", ""playerID"": ""G:1"", ""underage"": false},
            ""players"": [{""alias"": ""Bo"", ""playerID"": ""G:2""}, {""alias"": ""Cy"", ""playerID"": ""G:3""},
                          {""alias"": ""Di"", ""playerID"": ""G:4""}, {""alias"": ""Ed"", ""playerID"": ""G:5""}],
            ""friends"": [""G:2"", ""G:3"", ""G:4""],
            ""achievements"": [{""identifier"": ""speed"", ""percentComplete"": 60, ""lastReportedDate"": 0}],
            ""achievementDescriptions"": [{""identifier"": ""speed"", ""title"": ""Fast"", ""maximumPoints"": 10}],
            ""scores"": [{""category"": ""board"", ""value"": 2147483648, ""date"": 86400, ""playerID"": ""G:2""},
                         {""category"": ""board"", ""value"": -4294967301, ""date"": 0, ""playerID"": ""G:3""}],
            ""leaderboards"": [{""category"": ""board"", ""title"": ""Best""}]
        }";

        static byte[] Png(int side)
        {
            var texture = new Texture2D(side, side, TextureFormat.RGBA32, false);
            byte[] png = texture.EncodeToPNG();
            Object.DestroyImmediateDefault(texture);
            return png;
        }

        [SetUp]
        public void UseTheService()
        {
            GameKitTestCalls.ResetService();
            GameKitTestCalls.UseDevice(true, "7.0");
            Assert.IsTrue(GameKitTestCalls.LoadFixture(kFixture));
            foreach (var photo in new[] { new { id = "G:1", side = 5 }, new { id = "G:2", side = 6 }, new { id = "G:3", side = 7 }, new { id = "G:4", side = 8 }, new { id = "G:5", side = 9 } })
                GameKitTestCalls.SetPhoto(photo.id, Png(photo.side));
            // The back end's local user lives for the process: each test starts signed out.
            typeof(GameCenterPlatform).GetField("s_LocalUser", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic)
                .SetValue(null, null);
            SocialApi.Active = new GameCenterPlatform();
        }

        [TearDown]
        public void Restore()
        {
            GameKitTestCalls.WaitForService();
            while (GameKitTestCalls.QueuedCallbacks() > 0)
                TestEngine.RunFrame();
            GameKitTestCalls.ResetService();
            SocialApi.Active = null;
        }

        // Waits for the service's handlers, then runs frames until the answer came; one answer a frame.
        static int FramesUntil(Func<bool> answered)
        {
            GameKitTestCalls.WaitForService();
            int frames = 0;
            while (!answered() && GameKitTestCalls.QueuedCallbacks() > 0)
            {
                TestEngine.RunFrame();
                ++frames;
                GameKitTestCalls.WaitForService();
            }
            Assert.IsTrue(answered(), "the answer never came");
            return frames;
        }

        void SignIn()
        {
            bool? signedIn = null;
            SocialApi.localUser.Authenticate(ok => signedIn = ok);
            Assert.AreEqual(1, FramesUntil(() => signedIn.HasValue), "the answer waits for its frame");
            Assert.AreEqual(true, signedIn);
        }

        [Test]
        public void SignInFriendsProgressScoresAndALeaderboardOnTheirOwnFrames()
        {
            bool? signedIn = null;
            SocialApi.localUser.Authenticate(ok => signedIn = ok);
            GameKitTestCalls.WaitForService();
            Assert.IsNull(signedIn, "nothing before the frame");
            Assert.AreEqual(1, GameKitTestCalls.QueuedCallbacks(), "queued after the photo arrived");
            TestEngine.RunFrame();
            Assert.AreEqual(true, signedIn);
            ILocalUser user = SocialApi.localUser;
            Assert.AreEqual("Ann", user.userName);
            Assert.AreEqual("G:1", user.id);
            Assert.IsTrue(user.authenticated);
            Assert.AreEqual(5, user.image.width, "the photo, decoded");

            bool? again = null;
            user.Authenticate(ok => again = ok);
            Assert.AreEqual(true, again, "signed in: the answer comes at once");
            Assert.AreEqual(0, GameKitTestCalls.QueuedCallbacks());

            bool? friendsLoaded = null;
            user.LoadFriends(ok => friendsLoaded = ok);
            Assert.AreEqual(1, FramesUntil(() => friendsLoaded.HasValue));
            Assert.AreEqual(true, friendsLoaded);
            CollectionAssert.AreEqual(new[] { "G:2", "G:3", "G:4" }, user.friends.Select(f => f.id).ToArray());
            CollectionAssert.AreEqual(new[] { 6, 7, 8 }, user.friends.Select(f => f.image.width).ToArray(), "every photo arrived on the handler thread");
            Assert.IsTrue(user.friends.All(f => f.isFriend));

            var answers = new System.Collections.Generic.List<string>();
            SocialApi.ReportProgress("speed", 50.0, ok => answers.Add("50 " + ok));
            SocialApi.ReportProgress("speed", 70.0, ok => answers.Add("70 " + ok));
            SocialApi.ReportProgress("speed", 100.0, ok => answers.Add("100 " + ok));
            Assert.AreEqual(3, FramesUntil(() => answers.Count == 3), "two queued answers take two frames, and the third its own");
            CollectionAssert.AreEqual(new[] { "50 False", "70 True", "100 True" }, answers, "each request hears its own answer");
            SocialApi.ReportProgress("speed", 100.0, ok => answers.Add("again " + ok));
            FramesUntil(() => answers.Count == 4);
            Assert.AreEqual("again False", answers[3], "a completed achievement is not reported again");
            SocialApi.ReportProgress("speed", double.NaN, ok => answers.Add("nan " + ok));
            Assert.AreEqual("nan False", answers[4], "no number: refused at once");
            StringAssert.Contains("achievement speed 70 ", GameKitTestCalls.Reports());

            bool? scored = null;
            SocialApi.ReportScore(1L << 40, "board", ok => scored = ok);
            Assert.AreEqual(1, FramesUntil(() => scored.HasValue));
            Assert.AreEqual(true, scored);

            ILeaderboard board = SocialApi.CreateLeaderboard();
            board.id = "board";
            bool? loaded = null;
            board.LoadScores(ok => loaded = ok);
            GameKitTestCalls.WaitForService();
            Assert.IsFalse(board.loading, "the service has answered");
            Assert.AreEqual(1, FramesUntil(() => loaded.HasValue));
            Assert.AreEqual(true, loaded);
            Assert.AreEqual("Best", board.title);
            Assert.AreEqual(3u, board.maxRange);
            CollectionAssert.AreEqual(new[] { 1L << 40, 2147483648L, -4294967301L }, board.scores.Select(s => s.value).ToArray());
            Assert.AreEqual(new DateTime(1970, 1, 2), board.scores[1].date);
            Assert.AreEqual(1L << 40, board.localUserScore.value);

            // Two more loads of the same board: the answered queries are dropped, the newest answers.
            bool? second = null, third = null;
            board.LoadScores(ok => second = ok);
            board.LoadScores(ok => third = ok);
            Assert.AreEqual(2, FramesUntil(() => second.HasValue && third.HasValue));
            Assert.IsTrue(second.Value && third.Value);
            Assert.IsFalse(board.loading);
            var queries = (System.Collections.ICollection)typeof(GameCenterPlatform).GetField("s_Leaderboards",
                System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic).GetValue(null);
            Assert.AreEqual(0, queries.Count, "finished queries are dropped");
        }

        [Test]
        public void UsersArriveWithTheirPhotosAndOneTrigger()
        {
            SignIn();
            IUserProfile[] users = null;
            SocialApi.LoadUsers(new[] { "G:5", "G:2", "G:9" }, u => users = u);
            Assert.AreEqual(1, FramesUntil(() => users != null));
            CollectionAssert.AreEqual(new[] { "G:5", "G:2" }, users.Select(u => u.id).ToArray());
            CollectionAssert.AreEqual(new[] { 9, 6 }, users.Select(u => u.image.width).ToArray());
            Assert.IsFalse(users[0].isFriend);
            Assert.IsTrue(users[1].isFriend);

            IUserProfile[] none = null;
            SocialApi.LoadUsers(new string[0], u => none = u);
            Assert.AreEqual(1, FramesUntil(() => none != null), "no ids: the trigger alone");
            Assert.AreSame(users, none, "the trigger alone hands over the cache as it was");
        }

        [Test]
        public void WithoutTheServiceOrSignInRequestsAnswerAtOnce()
        {
            bool? scored = null;
            SocialApi.ReportScore(5, "board", ok => scored = ok);
            Assert.AreEqual(false, scored, "not signed in: false at once");
            IScore[] scores = null;
            SocialApi.LoadScores("board", s => scores = s);
            Assert.AreEqual(0, scores.Length);
            Texture2D first = GameCenterImage();
            Texture2D second = GameCenterImage();
            Assert.AreEqual(76, first.width);
            Assert.AreNotSame(first, second, "before sign-in every call makes a new placeholder");
            Assert.AreEqual("", SocialApi.localUser.userName == "Uninitialized" ? "" : "named", "no name before sign-in");

            GameKitTestCalls.UseDevice(false, "7.0");
            bool? signedIn = null;
            SocialApi.localUser.Authenticate(ok => signedIn = ok);
            Assert.AreEqual(false, signedIn, "no service: 0 at once");
            Assert.AreEqual(0, GameKitTestCalls.QueuedCallbacks());
        }

        static Texture2D GameCenterImage()
        {
            return (Texture2D)typeof(GameCenterPlatform).GetMethod("Internal_UserImage",
                System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic).Invoke(null, null);
        }

        [Test]
        public void FailuresEndInFalseOrEmptyAnswers()
        {
            Assert.IsTrue(GameKitTestCalls.LoadFixture(kFixture.Replace(@"""leaderboards""", @"""failures"": [""friends"", ""achievements"", ""scores""], ""leaderboards""")));
            SignIn();
            bool? friends = null;
            SocialApi.localUser.LoadFriends(ok => friends = ok);
            FramesUntil(() => friends.HasValue);
            Assert.AreEqual(false, friends, "a failed friends load is a failure");
            bool? progress = null;
            SocialApi.ReportProgress("speed", 80.0, ok => progress = ok);
            FramesUntil(() => progress.HasValue);
            Assert.AreEqual(false, progress, "the achievements load behind the report failed");
            ILeaderboard board = SocialApi.CreateLeaderboard();
            board.id = "board";
            bool? loaded = null;
            board.LoadScores(ok => loaded = ok);
            FramesUntil(() => loaded.HasValue);
            Assert.AreEqual(false, loaded);
            Assert.AreEqual(0, board.scores.Length);
        }

        [Test]
        public void TheScreensAreShownByTheService()
        {
            SignIn();
            SocialApi.ShowAchievementsUI();
            GameCenterPlatform.ShowLeaderboardUI("board", TimeScope.Week);
            SocialApi.ShowLeaderboardUI();
            Assert.AreEqual("achievements\nleaderboard board 1\nleaderboard\n", GameKitTestCalls.PresentedViews());
        }

        // The service writes its records field by field, looking each field up by its name: a field
        // it cannot find stays empty without a word, so every field is checked here.
        [Test]
        public void EveryFieldOfTheServiceRecordsReachesTheScript()
        {
            SignIn();
            Assert.IsTrue(GameKitTestCalls.LoadFixture(@"{""authenticated"": 1, ""localPlayer"": {""playerID"": ""G:1""},
                ""achievements"": [{""identifier"": ""speed"", ""percentComplete"": 100, ""hidden"": 1, ""lastReportedDate"": 172800}],
                ""achievementDescriptions"": [{""identifier"": ""speed"", ""title"": ""Fast"", ""achievedDescription"": ""Done"",
                                               ""unachievedDescription"": ""Not yet"", ""hidden"": 1, ""maximumPoints"": 10}],
                ""scores"": [{""category"": ""board"", ""value"": -4294967301, ""date"": 86400, ""formattedValue"": ""-4.3G"",
                              ""playerID"": ""G:2""}]}"));

            IScore[] scores = null;
            SocialApi.LoadScores("board", s => scores = s);
            GameKitTestCalls.WaitForService();
            Assert.AreEqual(1, scores.Length);
            Assert.AreEqual("board", scores[0].leaderboardID);
            Assert.AreEqual(-4294967301L, scores[0].value, "both halves of the value");
            Assert.AreEqual(new DateTime(1970, 1, 2), scores[0].date);
            Assert.AreEqual("-4.3G", scores[0].formattedValue);
            Assert.AreEqual("G:2", scores[0].userID);
            Assert.AreEqual(1, scores[0].rank, "the service ranks the only score first; a field it missed reads 0");

            IAchievement[] achievements = null;
            SocialApi.LoadAchievements(a => achievements = a);
            GameKitTestCalls.WaitForService();
            Assert.AreEqual(1, achievements.Length);
            Assert.AreEqual("speed", achievements[0].id);
            Assert.AreEqual(100.0, achievements[0].percentCompleted);
            Assert.IsTrue(achievements[0].completed);
            Assert.IsTrue(achievements[0].hidden);
            Assert.AreEqual(new DateTime(1970, 1, 3), achievements[0].lastReportedDate);

            IAchievementDescription[] descriptions = null;
            SocialApi.LoadAchievementDescriptions(d => descriptions = d);
            FramesUntil(() => descriptions != null);
            Assert.AreEqual(1, descriptions.Length);
            Assert.AreEqual("speed", descriptions[0].id);
            Assert.AreEqual("Fast", descriptions[0].title);
            Assert.AreEqual("Done", descriptions[0].achievedDescription);
            Assert.AreEqual("Not yet", descriptions[0].unachievedDescription);
            Assert.IsTrue(descriptions[0].hidden);
            Assert.AreEqual(10, descriptions[0].points);
        }

        [Test]
        public void TheSameFlowRunsOnTheInMemoryPlatform()
        {
            SocialApi.Active = new LocalPlatform();
            bool signedIn = false, friends = false, progress = false, scored = false, loaded = false;
            SocialApi.localUser.Authenticate(ok => signedIn = ok);
            SocialApi.localUser.LoadFriends(ok => friends = ok);
            string description = null;
            SocialApi.LoadAchievementDescriptions(d => description = d[0].id);
            SocialApi.ReportProgress(description, 30.0, ok => progress = ok);
            SocialApi.ReportScore(77, "Leaderboard01", ok => scored = ok);
            ILeaderboard board = SocialApi.CreateLeaderboard();
            board.id = "Leaderboard01";
            board.LoadScores(ok => loaded = ok);
            Assert.IsTrue(signedIn && friends && progress && scored && loaded, "every answer comes at once");
            Assert.AreEqual(3, SocialApi.localUser.friends.Length);
            Assert.AreEqual(77, board.localUserScore.value);
        }

        [Test]
        public void ScoreAnswersOnTheHandlerThreadNeverLoseARequestTheMainThreadAdds()
        {
            SignIn();
            const int requests = 2000;
            int heard = 0;
            for (int i = 0; i < requests; ++i)
                SocialApi.LoadScores("board", scores => System.Threading.Interlocked.Increment(ref heard));
            GameKitTestCalls.WaitForService();
            Assert.AreEqual(requests, System.Threading.Volatile.Read(ref heard), "every request hears its own answer");
        }

        [Test]
        public void ACallbackThatResetsTheServiceLeavesAnEmptyQueue()
        {
            bool called = false;
            SocialApi.localUser.Authenticate(ok => { called = true; GameKitTestCalls.ResetService(); });
            GameKitTestCalls.WaitForService();
            Assert.AreEqual(1, GameKitTestCalls.QueuedCallbacks());
            TestEngine.RunFrame();
            Assert.IsTrue(called);
            Assert.AreEqual(0, GameKitTestCalls.QueuedCallbacks());
        }

        [Test]
        public void AScoreLoadAnswersTheBestScoreOnlyAndFixtureValuesPast64BitsEndAtTheRange()
        {
            SignIn();
            IScore[] scores = null;
            SocialApi.LoadScores("board", s => scores = s);
            GameKitTestCalls.WaitForService();
            Assert.AreEqual(1, scores.Length, "one score, the best");
            Assert.AreEqual(2147483648L, scores[0].value);

            Assert.IsTrue(GameKitTestCalls.LoadFixture(@"{""authenticated"": 1, ""localPlayer"": {""playerID"": ""G:1""},
                ""scores"": [{""category"": ""high"", ""value"": 1e300}, {""category"": ""low"", ""value"": -1e300}]}"));
            foreach (var board in new[] { new { id = "high", value = long.MaxValue }, new { id = "low", value = long.MinValue } })
            {
                scores = null;
                SocialApi.LoadScores(board.id, s => scores = s);
                GameKitTestCalls.WaitForService();
                Assert.AreEqual(board.value, scores[0].value, board.id);
            }
        }
    }
}
