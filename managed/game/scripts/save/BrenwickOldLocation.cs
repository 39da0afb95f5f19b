// Where the older save format kept a value. The member names match those of
// TolqLocation, by which the game's save wrapper converts.
public enum BrenwickOldLocation
{
    PlayerPrefs = 0,
    File = 1
}
