// One complete legacy read: the entry of the settings' tag, its header checked
// against T, its value. A tag that is not there is an error, never another
// entry's value.
using System.Collections.Generic;

public static class BrenwickOldLoad
{
    public static T Load<T>(BrenwickOldSettings settings)
    {
        BrenwickOldReader reader = BrenwickOldReader.Create(settings);
        if (reader == null)
            throw new System.NotSupportedException("Brenwick: legacy values are read only from preferences or files.");
        using (reader)
        {
            if (!reader.ScanToSettingsTag())
                throw new KeyNotFoundException("Brenwick: no legacy entry is tagged \"" + settings.filenameData.tag + "\".");
            reader.ReadHeader(BrenwickOldTypeCodes.DescriptorOf(typeof(T)));
            return (T)reader.Read<T>();
        }
    }
}
