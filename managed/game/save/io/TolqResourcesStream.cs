// A save among the built-in text assets: read only.
using System;
using System.IO;
using QortaEngine;

public class TolqResourcesStream : TolqStream
{
    public TolqResourcesStream(TolqSettings settings)
    {
        this.settings = settings;
        throw new NotImplementedException();
    }

    public override bool HasStoredData() { throw new NotImplementedException(); }

    public override void Store() { throw new NotImplementedException(); }
}
