// A bar's fill from a count and the count that fills it, within the 0..1 a
// bar can show: points beyond the need (an unlock's free fill on top of a
// charged point) keep a gauge full rather than make it "grow" again at every
// refresh. Nothing needed (a setting the game data lacks reads 0) is a full
// bar, as a gauge's tap finds it, not the infinity or NaN of the division.
using QortaEngine;

public static class FillFraction
{
    public static float Of(int count, int needed)
    {
        return needed > 0 ? Mathf.ClampZeroOne((float)count / needed) : 1f;
    }
}
