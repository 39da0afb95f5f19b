// The positions of every entry of one save by tag, so a reader can jump to
// an entry instead of walking the save from its start.
using System.Collections.Generic;
using System.Text;

public class TolqTagIndex
{
    // Listings are in insertion order, which a plain dictionary does not promise.
    readonly Dictionary<string, TolqTag> tags = new Dictionary<string, TolqTag>();
    readonly List<string> m_Order = new List<string>();

    public TolqTagIndex()
    {
    }

    public int Count { get { return tags.Count; } }

    public void Add(string tag, long tagPosition, long dataPosition, long nextPosition)
    {
        Set(tag, new TolqTag(tag, tagPosition, dataPosition, nextPosition));
    }

    public void Set(string tag, TolqTag record)
    {
        if (!tags.ContainsKey(tag))
            m_Order.Add(tag);
        tags[tag] = record;
    }

    public TolqTag Get(string tag)
    {
        TolqTag record;
        if (tag != null && tags.TryGetValue(tag, out record))
            return record;
        return new TolqTag(true);
    }

    public TolqTag GetOrAdd(string tag, long tagPosition, long dataPosition, long nextPosition)
    {
        TolqTag record;
        if (tags.TryGetValue(tag, out record))
            return record;
        record = new TolqTag(tag, tagPosition, dataPosition, nextPosition);
        Set(tag, record);
        return record;
    }

    public bool Remove(string tag)
    {
        if (!tags.Remove(tag))
            return false;
        m_Order.Remove(tag);
        return true;
    }

    // The record moves unchanged: its own tag field keeps the old text.
    public void Rename(string oldTag, string newTag)
    {
        TolqTag record = tags[oldTag];
        if (oldTag == newTag)
            return;
        Set(newTag, record);
        Remove(oldTag);
    }

    public override string ToString()
    {
        var text = new StringBuilder();
        foreach (string key in m_Order)
        {
            TolqTag record = tags[key];
            text.Append("[tag: ").Append(record.tag)
                .Append(", tagPosition: ").Append(record.tagPosition)
                .Append(", dataPosition: ").Append(record.dataPosition)
                .Append(", nextPosition: ").Append(record.nextPosition)
                .Append("]\n");
        }
        return text.ToString();
    }
}
