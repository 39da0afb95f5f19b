// The local player's achievement as the Game Center service fills it; the
// double follows the first field with no gap (4-byte packing).
using System;
using System.Runtime.InteropServices;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal struct GcAchievementData
    {
        public string m_Identifier;
        public double m_PercentCompleted;
        public int m_Completed;
        public int m_Hidden;
        public int m_LastReportedDate;

        public Achievement ToAchievement()
        {
            return new Achievement(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                   GcScoreData.FromServiceSeconds(m_LastReportedDate));
        }
    }
}
