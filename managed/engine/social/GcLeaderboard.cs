// One leaderboard query of the Game Center back end: the native side keeps a
// handle in the first field and fills the script's leaderboard through it.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential)]
    internal class GcLeaderboard
    {
        IntPtr m_InternalLeaderboard;
        Leaderboard m_GenericLeaderboard;

        internal GcLeaderboard(Leaderboard board) { m_GenericLeaderboard = board; }

        ~GcLeaderboard()
        {
            if (m_InternalLeaderboard != IntPtr.Zero)
                Dispose();
        }

        internal bool Contains(Leaderboard board) { return ReferenceEquals(m_GenericLeaderboard, board); }

        internal void SetScores(GcScoreData[] scoreDatas)
        {
            if (m_GenericLeaderboard == null || scoreDatas == null)
                return;
            var scores = new Score[scoreDatas.Length];
            for (int i = 0; i < scoreDatas.Length; ++i)
                scores[i] = scoreDatas[i].ToScore();
            m_GenericLeaderboard.SetScores(scores);
        }

        internal void SetLocalScore(GcScoreData scoreData)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetLocalUserScore(scoreData.ToScore());
        }

        internal void SetMaxRange(uint maxRange)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetMaxRange(maxRange);
        }

        internal void SetTitle(string title)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetTitle(title);
        }

        // A query that never reached the service has no handle and is not loading.
        internal bool IsLoading() { return m_InternalLeaderboard != IntPtr.Zero && Loading(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Dispose();
    }
}
