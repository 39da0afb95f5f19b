// Which players a leaderboard query covers; the value goes to the service unchanged.
namespace QortaEngine.SocialPlatforms
{
    public enum UserScope
    {
        Global = 0,
        FriendsOnly = 1
    }
}
