// The Game Center back end of the social API. Requests start the native
// service and return; the service answers through the named static entry
// points below, data deliveries straight from its handlers and completions
// from its queue, one a frame on the main thread.
//
// Every request keeps its own callback, in the order the requests were made:
// a second request of one kind before the first has answered waits its turn
// instead of taking the first one's answer.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.SocialPlatforms.GameCenter
{
    public class GameCenterPlatform : ISocialPlatform
    {
        static readonly Queue<Action<bool>> s_AuthenticateCallbacks = new Queue<Action<bool>>();
        static readonly Queue<Action<bool>> s_FriendsCallbacks = new Queue<Action<bool>>();
        static readonly Queue<Action<IAchievementDescription[]>> s_AchievementDescriptionsCallbacks = new Queue<Action<IAchievementDescription[]>>();
        static readonly Queue<Action<IAchievement[]>> s_AchievementsCallbacks = new Queue<Action<IAchievement[]>>();
        static readonly Queue<Action<bool>> s_ProgressCallbacks = new Queue<Action<bool>>();
        static readonly Queue<Action<bool>> s_ScoreCallbacks = new Queue<Action<bool>>();
        static readonly Queue<Action<IScore[]>> s_ScoresCallbacks = new Queue<Action<IScore[]>>();
        static readonly Queue<Action<bool>> s_LeaderboardCallbacks = new Queue<Action<bool>>();
        static readonly Queue<Action<IUserProfile[]>> s_UsersCallbacks = new Queue<Action<IUserProfile[]>>();
        static readonly Queue<Action<bool>> s_ResetCallbacks = new Queue<Action<bool>>();

        static AchievementDescription[] s_AchievementDescriptions = new AchievementDescription[0];
        static UserProfile[] s_Friends = new UserProfile[0];
        static UserProfile[] s_Users = new UserProfile[0];
        static LocalUser s_LocalUser;
        static readonly List<GcLeaderboard> s_Leaderboards = new List<GcLeaderboard>();

        public ILocalUser localUser
        {
            get
            {
                if (s_LocalUser == null)
                    s_LocalUser = new LocalUser();
                if (Internal_Authenticated() && s_LocalUser.id == UserProfile.DefaultUserId)
                    PopulateLocalUser();
                return s_LocalUser;
            }
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(new UserProfile[0]);
                return;
            }
            Keep(s_UsersCallbacks, callback);
            Internal_LoadUsers(userIDs);
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            if (Achievement.RefusesProgress(progress, callback))
                return;
            Keep(s_ProgressCallbacks, callback);
            Internal_ReportProgress(id, progress);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(new AchievementDescription[0]);
                return;
            }
            Keep(s_AchievementDescriptionsCallbacks, callback);
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(new Achievement[0]);
                return;
            }
            Keep(s_AchievementsCallbacks, callback);
            Internal_LoadAchievements();
        }

        public IAchievement CreateAchievement() { return new Achievement(); }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            Keep(s_ScoreCallbacks, callback);
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string leaderboardID, Action<IScore[]> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(new Score[0]);
                return;
            }
            Keep(s_ScoresCallbacks, callback);
            Internal_LoadScores(leaderboardID);
        }

        public ILeaderboard CreateLeaderboard() { return new Leaderboard(); }

        public void ShowAchievementsUI() { Internal_ShowAchievementsUI(); }
        public void ShowLeaderboardUI() { Internal_ShowLeaderboardUI(); }

        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            Keep(s_AuthenticateCallbacks, callback);
            Internal_Authenticate();
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            Keep(s_FriendsCallbacks, callback);
            Internal_LoadFriends();
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            Leaderboard generic = (Leaderboard)board;
            DropFinishedLeaderboards();
            var query = new GcLeaderboard(generic);
            s_Leaderboards.Add(query);
            Keep(s_LeaderboardCallbacks, callback);
            string[] filter = generic.GetUserFilter();
            if (filter != null && filter.Length > 0)
                query.Internal_LoadScoresWithUsers(generic.id, (int)generic.timeScope, filter);
            else
                query.Internal_LoadScores(generic.id, generic.range.from, generic.range.count, (int)generic.userScope,
                                          (int)generic.timeScope);
        }

        // The newest query of a leaderboard is the one that tells whether it is loading.
        public bool GetLoading(ILeaderboard board)
        {
            if (!VerifyAuthentication())
                return false;
            DropFinishedLeaderboards();
            Leaderboard generic = board as Leaderboard;
            for (int i = s_Leaderboards.Count - 1; i >= 0; --i)
                if (s_Leaderboards[i].Contains(generic))
                    return s_Leaderboards[i].IsLoading();
            return false;
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            Keep(s_ResetCallbacks, callback);
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementCompletionBanner(bool value) { Internal_ShowDefaultAchievementBanner(value); }

        public static void ShowLeaderboardUI(string leaderboardID, TimeScope timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, (int)timeScope);
        }

        // A query whose answer has arrived holds nothing more: release its native handle.
        static void DropFinishedLeaderboards()
        {
            for (int i = s_Leaderboards.Count - 1; i >= 0; --i)
            {
                GcLeaderboard query = s_Leaderboards[i];
                if (query.IsLoading())
                    continue;
                s_Leaderboards.RemoveAt(i);
                query.Dispose();
            }
        }

        bool VerifyAuthentication()
        {
            if (localUser.authenticated)
                return true;
            Debug.LogMessage("Not authenticated: the local user must authenticate first");
            return false;
        }

        static void PopulateLocalUser()
        {
            s_LocalUser.SetAuthenticated(Internal_Authenticated());
            s_LocalUser.SetUserName(Internal_UserName());
            s_LocalUser.SetUserID(Internal_UserID());
            s_LocalUser.SetUnderage(Internal_Underage());
            s_LocalUser.SetImage(Internal_UserImage());
        }

        static void SafeClearArray(ref UserProfile[] array, int size)
        {
            if (array == null || array.Length != size)
                array = new UserProfile[size];
        }

        static void SafeSetUserImage(ref UserProfile[] array, Texture2D texture, int number)
        {
            if (texture == null)
            {
                Debug.LogMessage("No texture for user " + number + ": using a blank one");
                texture = new Texture2D(76, 76);
            }
            if (array != null && number >= 0 && number < array.Length && array[number] != null)
                array[number].SetImage(texture);
            else
                Debug.LogMessage("Failed to set user image: index " + number + " out of range");
        }

        // The array answers dequeue on the service's handler thread while scripts
        // enqueue on the main thread: every use of a callback queue takes its lock.
        static void Keep<T>(Queue<T> callbacks, T callback) where T : class
        {
            lock (callbacks)
                callbacks.Enqueue(callback);
        }

        static T Next<T>(Queue<T> callbacks) where T : class
        {
            lock (callbacks)
                return callbacks.Count > 0 ? callbacks.Dequeue() : null;
        }

        static void Answer(Queue<Action<bool>> callbacks, bool value)
        {
            Action<bool> callback = Next(callbacks);
            if (callback != null)
                callback(value);
        }

        // The entry points the native service calls by name.

        static void AuthenticateCallbackWrapper(int result)
        {
            lock (s_AuthenticateCallbacks)
                if (s_AuthenticateCallbacks.Count == 0)
                    return;
            Action<bool> callback = Next(s_AuthenticateCallbacks);
            if (s_LocalUser == null)
                s_LocalUser = new LocalUser();
            PopulateLocalUser();
            if (callback != null)
                callback(result == 1);
        }

        static void ClearFriends(int size) { SafeClearArray(ref s_Friends, size); }

        static void SetFriends(GcUserProfileData data, int number) { data.AddToArray(ref s_Friends, number); }

        static void SetFriendImage(Texture2D texture, int number) { SafeSetUserImage(ref s_Friends, texture, number); }

        static void TriggerFriendsCallbackWrapper(int result)
        {
            if (s_Friends != null && s_LocalUser != null)
                s_LocalUser.SetFriends(s_Friends);
            Answer(s_FriendsCallbacks, result == 1);
        }

        static void FriendsCallbackWrapper(int result) { Answer(s_FriendsCallbacks, result == 1); }

        static void ClearUsers(int size) { SafeClearArray(ref s_Users, size); }

        static void SetUser(GcUserProfileData data, int number) { data.AddToArray(ref s_Users, number); }

        static void SetUserImage(Texture2D texture, int number) { SafeSetUserImage(ref s_Users, texture, number); }

        static void TriggerUsersCallbackWrapper()
        {
            Action<IUserProfile[]> callback = Next(s_UsersCallbacks);
            if (callback != null)
                callback(s_Users);
        }

        static void ClearAchievementDescriptions(int size)
        {
            if (s_AchievementDescriptions == null || s_AchievementDescriptions.Length != size)
                s_AchievementDescriptions = new AchievementDescription[size];
        }

        static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            if (s_AchievementDescriptions != null && number >= 0 && number < s_AchievementDescriptions.Length)
                s_AchievementDescriptions[number] = data.ToAchievementDescription();
            else
                Debug.LogMessage("Failed to set achievement description: index " + number + " out of range");
        }

        static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (s_AchievementDescriptions != null && number >= 0 && number < s_AchievementDescriptions.Length &&
                s_AchievementDescriptions[number] != null)
                s_AchievementDescriptions[number].SetImage(texture);
            else
                Debug.LogMessage("Failed to set achievement description image: index " + number + " out of range");
        }

        static void TriggerAchievementDescriptionCallback()
        {
            Action<IAchievementDescription[]> callback = Next(s_AchievementDescriptionsCallbacks);
            if (callback == null || s_AchievementDescriptions == null)
                return;
            if (s_AchievementDescriptions.Length == 0)
                Debug.LogMessage("No achievement descriptions returned");
            callback(s_AchievementDescriptions);
        }

        static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            Action<IAchievement[]> callback = Next(s_AchievementsCallbacks);
            if (callback == null)
                return;
            if (result == null)
                result = new GcAchievementData[0];
            if (result.Length == 0)
                Debug.LogMessage("No achievements returned");
            var achievements = new Achievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            callback(achievements);
        }

        static void ProgressCallbackWrapper(bool success) { Answer(s_ProgressCallbacks, success); }

        static void ScoreCallbackWrapper(bool success) { Answer(s_ScoreCallbacks, success); }

        static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            Action<IScore[]> callback = Next(s_ScoresCallbacks);
            if (callback == null)
                return;
            if (result == null)
                result = new GcScoreData[0];
            var scores = new Score[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].ToScore();
            callback(scores);
        }

        static void LeaderboardCallbackWrapper(bool success) { Answer(s_LeaderboardCallbacks, success); }

        static void TriggerResetAchievementCallback(bool success) { Answer(s_ResetCallbacks, success); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
    }
}
