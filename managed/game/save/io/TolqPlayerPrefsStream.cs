// A save as one base64 text in the engine's preference store, under the
// identifier's relative path.
using System;
using System.IO;
using QortaEngine;

public class TolqPlayerPrefsStream : TolqStream
{
    public TolqPlayerPrefsStream(TolqSettings settings, bool forWriting)
    {
        this.settings = settings;
        stream = new MemoryStream();
        throw new NotImplementedException();
    }

    public override bool HasStoredData()
    {
        return settings.filenameData.HasTag() && PlayerPrefs.HasKey(settings.filenameData.relativePath);
    }

    public override void Store()
    {
        throw new NotImplementedException();
    }

    public void StoreCurrent()
    {
        throw new NotImplementedException();
    }
}
