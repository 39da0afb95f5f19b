// A social back end with no service behind it: signing in fills fixed sample
// friends, users, achievements and one leaderboard, and every request is
// answered at once from them. Scripts install it by hand.
using System;
using System.Collections.Generic;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.SocialPlatforms
{
    public class LocalPlatform : ISocialPlatform
    {
        const string kLeaderboardId = "Leaderboard01";
        const string kScoreSuffix = " points";

        static LocalUser s_LocalUser;
        static Comparison<Score> s_SortDescending;

        List<UserProfile> m_Friends = new List<UserProfile>();
        List<UserProfile> m_Users = new List<UserProfile>();
        List<AchievementDescription> m_AchievementDescriptions = new List<AchievementDescription>();
        List<Achievement> m_Achievements = new List<Achievement>();
        List<Leaderboard> m_Leaderboards = new List<Leaderboard>();
        Texture2D m_DefaultTexture;

        public ILocalUser localUser
        {
            get
            {
                if (s_LocalUser == null)
                    s_LocalUser = new LocalUser();
                return s_LocalUser;
            }
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            if (!VerifyUser())
                return;
            var found = new List<UserProfile>();
            foreach (string userID in userIDs ?? new string[0])
            {
                foreach (UserProfile user in m_Users)
                    if (user.id == userID)
                        found.Add(user);
                foreach (UserProfile friend in m_Friends)
                    if (friend.id == userID)
                        found.Add(friend);
            }
            if (callback != null)
                callback(found.ToArray());
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            if (Achievement.RefusesProgress(progress, callback))
                return;
            // One achievement per id: a report updates it in place and never lowers the progress already made.
            foreach (Achievement achievement in m_Achievements)
            {
                if (achievement.id != id)
                    continue;
                if (progress > achievement.percentCompleted)
                    achievement.percentCompleted = progress;
                achievement.SetCompleted(achievement.percentCompleted >= 100.0);
                achievement.SetHidden(false);
                achievement.SetLastReportedDate(DateTime.Now);
                if (callback != null)
                    callback(true);
                return;
            }
            foreach (AchievementDescription description in m_AchievementDescriptions)
            {
                if (description.id != id)
                    continue;
                m_Achievements.Add(new Achievement(id, progress, progress >= 100.0, false, DateTime.Now));
                if (callback != null)
                    callback(true);
                return;
            }
            Debug.LogLevel2("Achievement ID not found");
            if (callback != null)
                callback(false);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (VerifyUser() && callback != null)
                callback(m_AchievementDescriptions.ToArray());
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (VerifyUser() && callback != null)
                callback(m_Achievements.ToArray());
        }

        public IAchievement CreateAchievement() { return new Achievement(); }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id != board)
                    continue;
                var scores = new List<Score>();
                foreach (IScore existing in leaderboard.scores)
                    scores.Add((Score)existing);
                scores.Add(new Score(board, score, localUser.id, DateTime.Now, score + kScoreSuffix, 0));
                leaderboard.SetScores(scores.ToArray());
                if (callback != null)
                    callback(true);
                return;
            }
            Debug.LogLevel2("Leaderboard not found");
            if (callback != null)
                callback(false);
        }

        public void LoadScores(string leaderboardID, Action<IScore[]> callback)
        {
            if (!VerifyUser())
                return;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id != leaderboardID)
                    continue;
                SortScores(leaderboard);
                if (callback != null)
                    callback(leaderboard.scores);
                return;
            }
            Debug.LogLevel2("Leaderboard not found");
            if (callback != null)
                callback(new Score[0]);
        }

        public ILeaderboard CreateLeaderboard() { return new Leaderboard(); }

        public void ShowAchievementsUI() { Debug.LogMessage("ShowAchievementsUI not implemented"); }
        public void ShowLeaderboardUI() { Debug.LogMessage("ShowLeaderboardUI not implemented"); }

        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            LocalUser local = (LocalUser)user;
            // Signing in again keeps the sample data it filled the first time.
            if (m_DefaultTexture == null)
            {
                m_DefaultTexture = CreateDummyTexture(32, 32);
                PopulateStaticData();
            }
            local.SetAuthenticated(true);
            local.SetUnderage(false);
            local.SetUserID("1000");
            local.SetUserName("Lerpz");
            local.SetImage(m_DefaultTexture);
            if (callback != null)
                callback(true);
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            ((LocalUser)user).SetFriends(m_Friends.ToArray());
            if (callback != null)
                callback(true);
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            Leaderboard target = (Leaderboard)board;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id != target.id)
                    continue;
                target.SetTitle(leaderboard.title);
                target.SetScores(leaderboard.scores);
                target.SetMaxRange((uint)leaderboard.scores.Length);
            }
            SortScores(target);
            SetLocalPlayerScore(target);
            if (callback != null)
                callback(true);
        }

        public bool GetLoading(ILeaderboard board)
        {
            if (!VerifyUser())
                return false;
            return ((Leaderboard)board).loadingFlag;
        }

        bool VerifyUser()
        {
            if (localUser.authenticated)
                return true;
            Debug.LogLevel2("Must authenticate first");
            return false;
        }

        void SortScores(Leaderboard board)
        {
            if (s_SortDescending == null)
                s_SortDescending = CompareScoresDescending;
            var ordered = new List<Score>();
            foreach (IScore score in board.scores)
                ordered.Add((Score)score);
            ordered.Sort(s_SortDescending);
            for (int i = 0; i < ordered.Count; ++i)
                ordered[i].SetRank(i + 1);
        }

        static int CompareScoresDescending(Score a, Score b) { return b.value.CompareTo(a.value); }

        void SetLocalPlayerScore(Leaderboard board)
        {
            foreach (IScore score in board.scores)
            {
                if (score.userID == localUser.id)
                {
                    board.SetLocalUserScore(score);
                    return;
                }
            }
        }

        void PopulateStaticData()
        {
            m_Friends.Add(new UserProfile("Fred", "1001", true, UserState.Available, m_DefaultTexture));
            m_Friends.Add(new UserProfile("Julia", "1002", true, UserState.Available, m_DefaultTexture));
            m_Friends.Add(new UserProfile("Jeff", "1003", true, UserState.Available, m_DefaultTexture));
            m_Users.Add(new UserProfile("Sam", "1004", false, UserState.Offline, m_DefaultTexture));
            m_Users.Add(new UserProfile("Max", "1005", false, UserState.Offline, m_DefaultTexture));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement01", "First achievement", m_DefaultTexture,
                                                                     "Get first achievement", "Received first achievement", false, 10));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement02", "Second achievement", m_DefaultTexture,
                                                                     "Get second achievement", "Received second achievement", false, 20));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement03", "Third achievement", m_DefaultTexture,
                                                                     "Get third achievement", "Received third achievement", false, 15));
            var board = new Leaderboard();
            board.SetTitle("High Scores");
            board.id = kLeaderboardId;
            DateTime yesterday = DateTime.Now.AddDays(-1.0);
            board.SetScores(new IScore[] {
                new Score(kLeaderboardId, 300, "1001", yesterday, "300" + kScoreSuffix, 1),
                new Score(kLeaderboardId, 255, "1002", yesterday, "255" + kScoreSuffix, 2),
                new Score(kLeaderboardId, 55, "1003", yesterday, "55" + kScoreSuffix, 3),
                new Score(kLeaderboardId, 10, "1004", yesterday, "10" + kScoreSuffix, 4)
            });
            m_Leaderboards.Add(board);
        }

        // Grey where x AND y is 0 (the first row and column among them), white elsewhere.
        static Texture2D CreateDummyTexture(int width, int height)
        {
            var texture = new Texture2D(width, height);
            var grey = new Color(0.5f, 0.5f, 0.5f, 1.0f);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, (x & y) > 0 ? Color.white : grey);
            texture.ApplyDefault();
            return texture;
        }
    }
}
