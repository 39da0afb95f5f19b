// Where one entry of a save sits: its marker, the start of its header and
// the start of the entry after it.

public struct TolqTag
{
    public string tag;
    public long tagPosition;
    public long dataPosition;
    public long nextPosition;
    public bool isNone;

    public TolqTag(string tag, long tagPosition, long dataPosition, long nextPosition)
    {
        this.tag = tag;
        this.tagPosition = tagPosition;
        this.dataPosition = dataPosition;
        this.nextPosition = nextPosition;
        this.isNone = false;
    }

    // The placeholder that stands for "no such entry".
    public TolqTag(bool isNone)
    {
        this.tag = "";
        this.tagPosition = 0;
        this.dataPosition = 0;
        this.nextPosition = 0;
        this.isNone = isNone;
    }
}
