// A score as the Game Center service fills it: the 64-bit value in two 32-bit halves.
using System;
using System.Runtime.InteropServices;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal struct GcScoreData
    {
        public string m_Category;
        public int m_ValueLow;
        public int m_ValueHigh;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;

        // The service's dates are seconds since 1970-01-01 00:00:00.
        internal static DateTime FromServiceSeconds(int seconds) { return new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(seconds); }

        public Score ToScore()
        {
            // The low half is unsigned: a plain int would carry its top bit into the high half.
            long value = ((long)m_ValueHigh << 32) + (uint)m_ValueLow;
            return new Score(m_Category, value, m_PlayerID, FromServiceSeconds(m_Date), m_FormattedValue, m_Rank);
        }
    }
}
