// Raised for bytes that are not a save of this kind: a missing entry marker, a
// header byte outside the code table, a length or count the data cannot hold.
using System;

public class TolqFormatException : Exception
{
    const string kMessage = "Tolq: the data is not a Tolq save, or it is damaged.";

    public TolqFormatException() : base(kMessage) {}
}
