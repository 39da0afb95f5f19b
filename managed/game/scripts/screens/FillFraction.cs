// A bar's fill from a count and the count that fills it. Nothing needed (a
// setting the game data lacks reads 0) is a full bar, as a gauge's tap finds
// it, not the infinity or NaN of the division.
public static class FillFraction
{
    public static float Of(int count, int needed)
    {
        return needed > 0 ? (float)count / needed : 1f;
    }
}
