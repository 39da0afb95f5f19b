// A score as the Game Center service fills it: the 64-bit value in two 32-bit halves.
using System;
using System.Runtime.InteropServices;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal struct GcScoreData
    {
        public string category;
        public int valueLow;
        public int valueHigh;
        public int date;
        public string formattedValue;
        public string playerID;
        public int rank;

        // The service's dates are seconds since 1970-01-01 00:00:00.
        internal static DateTime FromServiceSeconds(int seconds) { return new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(seconds); }

        public Score ToScore()
        {
            // The low half is unsigned: a plain int would carry its top bit into the high half.
            long value = ((long)valueHigh << 32) + (uint)valueLow;
            return new Score(category, value, playerID, FromServiceSeconds(date), formattedValue, rank);
        }
    }
}
