// The Game Center back end's entry points, called by name as the native
// service calls them: record conversions, cache arrays and index guards.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.SocialPlatforms;
using QortaEngine.SocialPlatforms.GameCenter;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.Tests
{
    public class GameCenterEntryPointTests
    {
        static readonly Type s_Platform = typeof(GameCenterPlatform);

        static object Call(string name, params object[] arguments)
        {
            MethodInfo method = s_Platform.GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic);
            Assert.IsNotNull(method, name);
            return method.Invoke(null, arguments);
        }

        static object Field(string name) { return s_Platform.GetField(name, BindingFlags.Static | BindingFlags.NonPublic).GetValue(null); }

        static object Record(string typeName, params object[] fieldValues)
        {
            Type type = s_Platform.Assembly.GetType("QortaEngine.SocialPlatforms.GameCenter." + typeName);
            object record = Activator.CreateInstance(type);
            FieldInfo[] fields = type.GetFields(BindingFlags.Instance | BindingFlags.Public);
            for (int i = 0; i < fieldValues.Length; ++i)
                fields[i].SetValue(record, fieldValues[i]);
            return record;
        }

        static void Pending(string queue, Delegate callback)
        {
            object callbacks = Field(queue);
            callbacks.GetType().GetMethod("Enqueue").Invoke(callbacks, new object[] { callback });
        }

        static Array Records(string typeName, params object[] records)
        {
            Array array = Array.CreateInstance(s_Platform.Assembly.GetType("QortaEngine.SocialPlatforms.GameCenter." + typeName), records.Length);
            for (int i = 0; i < records.Length; ++i)
                array.SetValue(records[i], i);
            return array;
        }

        [Test]
        public void ScoresKeepTheirExact64BitValueAndServiceDates()
        {
            var cases = new[] {
                new { low = unchecked((int)0x80000000), high = 0, value = 2147483648L },
                new { low = -1, high = -1, value = -1L },
                new { low = 0, high = unchecked((int)0x80000000), value = long.MinValue },
                new { low = 5, high = 1, value = 4294967301L },
            };
            foreach (var c in cases)
            {
                IScore[] delivered = null;
                Pending("s_ScoresCallbacks", (Action<IScore[]>)(s => delivered = s));
                Call("ScoreLoaderCallbackWrapper", Records("GcScoreData", Record("GcScoreData", "board", c.low, c.high, 86400, "text", "p1", 3)));
                Assert.AreEqual(c.value, delivered[0].value, "halves " + c.low + ", " + c.high);
                Assert.AreEqual(new DateTime(1970, 1, 2), delivered[0].date);
                Assert.AreEqual(3, delivered[0].rank);
            }

            IAchievement[] achievements = null;
            Pending("s_AchievementsCallbacks", (Action<IAchievement[]>)(a => achievements = a));
            Call("AchievementCallbackWrapper", Records("GcAchievementData", Record("GcAchievementData", "first", 70.0, 1, 0, 0)));
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 0, 0), achievements[0].lastReportedDate);
            Assert.AreEqual(70.0, achievements[0].percentCompleted);
            Assert.IsTrue(achievements[0].completed);
        }

        [Test]
        public void OverlappingRequestsEachHearTheirOwnAnswer()
        {
            bool? first = null, second = null;
            Pending("s_ScoreCallbacks", (Action<bool>)(ok => first = ok));
            Pending("s_ScoreCallbacks", (Action<bool>)(ok => second = ok));
            Call("ScoreCallbackWrapper", true);
            Assert.AreEqual(true, first);
            Assert.IsNull(second, "the second request has not been answered yet");
            Call("ScoreCallbackWrapper", false);
            Assert.AreEqual(true, first);
            Assert.AreEqual(false, second);
            Call("ScoreCallbackWrapper", true);
            Assert.AreEqual(false, second, "an answer nobody waits for reaches nobody");
        }

        [Test]
        public void FriendArraysAreKeptOrReplacedBySize()
        {
            Call("ClearFriends", 3);
            object kept = Field("s_Friends");
            Call("ClearFriends", 3);
            Assert.AreSame(kept, Field("s_Friends"), "the same size keeps the array");
            Call("ClearFriends", 2);
            Assert.AreNotSame(kept, Field("s_Friends"));
            Assert.AreEqual(2, ((Array)Field("s_Friends")).Length);

            Call("SetFriends", Record("GcUserProfileData", "Ann", "p1", 1, null), 0);
            Call("SetFriends", Record("GcUserProfileData", "Bo", "p2", 0, null), 1);
            Call("SetFriends", Record("GcUserProfileData", "Cy", "p3", 1, null), 2);
            var image = new Texture2D(4, 4);
            Call("SetFriendImage", image, 5);
            var friends = (UserProfile[])Field("s_Friends");
            Assert.AreEqual(2, friends.Length, "an index past the end changes nothing");
            Assert.IsNull(friends[0].image);
            Call("SetFriendImage", image, 1);
            Assert.AreSame(image, friends[1].image);
            Call("SetFriendImage", null, 0);
            Assert.AreEqual(76, friends[0].image.width, "a missing photo gives a blank one");
            Assert.IsTrue(friends[0].isFriend);
            Assert.IsFalse(friends[1].isFriend);
            Assert.AreEqual(UserState.Offline, friends[0].state);
            Object.DestroyImmediateDefault(image);
        }

        [Test]
        public void UsersArriveInAnyImageOrderAndOneTriggerAnswers()
        {
            IUserProfile[] delivered = null;
            int answers = 0;
            Pending("s_UsersCallbacks", (Action<IUserProfile[]>)(u => { delivered = u; ++answers; }));
            Call("ClearUsers", 3);
            for (int i = 0; i < 3; ++i)
                Call("SetUser", Record("GcUserProfileData", "u" + i, "id" + i, 0, null), i);
            var images = new[] { new Texture2D(2, 2), new Texture2D(3, 3), new Texture2D(5, 5) };
            foreach (int i in new[] { 2, 0, 1 })
                Call("SetUserImage", images[i], i);
            Call("TriggerUsersCallbackWrapper");
            Assert.AreEqual(1, answers);
            Assert.AreEqual(new[] { 2, 3, 5 }, Array.ConvertAll(delivered, u => u.image.width));
            Assert.AreEqual("id1", delivered[1].id);
            foreach (Texture2D image in images)
                Object.DestroyImmediateDefault(image);
        }
    }
}
