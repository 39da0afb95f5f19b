// A save among the built-in text assets: read only. A writer opened here
// writes into a buffer over the asset's bytes and its save changes nothing.
using System.IO;
using QortaEngine;

public class TolqResourcesStream : TolqStream
{
    const string kWrongExtension = "Tolq: a save among the resources must have the extension " +
        TolqFilenameData.kResourceExtension + ".";
    const string kReadOnly = "Tolq: saves among the resources cannot be changed.";
    const string kMissing = "Tolq: the save was not found among the resources.";

    public TolqResourcesStream(TolqSettings settings)
    {
        this.settings = settings;
        if (settings.filenameData.extension != TolqFilenameData.kResourceExtension)
            Debug.LogLevel2(kWrongExtension);
        TextAsset asset = Resources.LoadDefaultType(settings.filenameData.ResourcesPath) as TextAsset;
        if (asset == null)
        {
            Debug.LogLevel2(TolqReader.kTagNotFound);
            throw new FileNotFoundException(kMissing);
        }
        stream = new MemoryStream(asset.bytes);
    }

    public override bool HasStoredData()
    {
        Debug.LogLevel2(kReadOnly);
        return false;
    }

    public override void Store() { Debug.LogLevel2(kReadOnly); }
}
