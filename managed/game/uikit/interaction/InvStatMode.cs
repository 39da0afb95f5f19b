// Whether a stat adds a flat amount or a percentage.
public enum InvStatMode
{
    Absolute = 0,
    Relative = 1,
}
