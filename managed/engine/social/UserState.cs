// Presence of a user profile as the social services report it.
namespace QortaEngine.SocialPlatforms
{
    public enum UserState
    {
        Available = 0,
        Away = 1,
        Busy = 2,
        Offline = 3,
        Playing = 4
    }
}
