// Where a save keeps its bytes.
public enum TolqLocation
{
    PlayerPrefs = 0,
    File = 1,
    Resources = 2,
    Memory = 3
}
