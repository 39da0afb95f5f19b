// The time window of a leaderboard query or screen; the value goes to the service unchanged.
namespace QortaEngine.SocialPlatforms
{
    public enum TimeScope
    {
        Today = 0,
        Week = 1,
        AllTime = 2
    }
}
