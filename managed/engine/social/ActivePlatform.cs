// Holds the back end the social API talks to; Game Center unless a script
// installs another. Objects made earlier forward to whatever is current.
using QortaEngine.SocialPlatforms.GameCenter;

namespace QortaEngine.SocialPlatforms
{
    internal static class ActivePlatform
    {
        static ISocialPlatform s_Active;

        internal static ISocialPlatform Instance
        {
            get
            {
                if (s_Active == null)
                    s_Active = SelectSocialPlatform();
                return s_Active;
            }
            set { s_Active = value; }
        }

        static ISocialPlatform SelectSocialPlatform() { return new GameCenterPlatform(); }
    }
}
