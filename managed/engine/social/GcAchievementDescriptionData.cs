// An achievement description as the Game Center service fills it; the image follows separately.
using System.Runtime.InteropServices;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal struct GcAchievementDescriptionData
    {
        public string m_Identifier;
        public string m_Title;
        public Texture2D m_Image;
        public string m_AchievedDescription;
        public string m_UnachievedDescription;
        public int m_Hidden;
        public int m_Points;

        public AchievementDescription ToAchievementDescription()
        {
            return new AchievementDescription(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription,
                                              m_Hidden != 0, m_Points);
        }
    }
}
