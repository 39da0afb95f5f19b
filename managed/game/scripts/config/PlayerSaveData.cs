// The player's lasting progress, written in full as XML after every change.
// The element names are the stored format: keep them.
using System;
using System.Collections.Generic;

[Serializable]
public class PlayerSaveData
{
    public List<string> ratedVersions = new List<string>();
    public int stage = 1;
    public int points;
    public DateTime lastPauseTime = new DateTime(2012, 1, 1, 0, 0, 0, DateTimeKind.Local);
    public int bonusPoints;
}
