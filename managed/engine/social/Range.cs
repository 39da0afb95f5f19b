// A window of leaderboard ranks; ranks start at 1.
using System.Runtime.InteropServices;

namespace QortaEngine.SocialPlatforms
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}
