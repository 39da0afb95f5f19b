// A save folder of the test's own: the platform answers 2, whose first
// platform folder is a fresh temporary folder, so files never land in the
// device's documents. Handlers are registered as the start-up prefab would.
using System;
using System.IO;
using QortaEngine;
using QortaEngine.Tests;

namespace SaveTests
{
    public sealed class SaveFolderFixture : IDisposable
    {
        const int kFolderPlatform = 2;

        public readonly string Root;
        public readonly string Folder;

        public SaveFolderFixture()
        {
            Root = Path.Combine(Path.GetTempPath(), "tolq-api-" + Guid.NewGuid().ToString("N"));
            Folder = Root + "/saves";
            Directory.CreateDirectory(Folder);
            TestEngine.SetPlatform(kFolderPlatform, false);
            TolqDefaults.defaultFirstPlatformFolder = Folder;
            TolqDefaults.defaultLocation = TolqLocation.File;
            TolqDefaults.defaultStreamToFile = 0;
            if (TolqTypeRegistry.types == null)
                SaveTypeRegistration.RegisterSaveTypes();
        }

        public string PathOf(string relative) { return Folder + "/" + relative; }

        public byte[] Bytes(string relative) { return File.ReadAllBytes(PathOf(relative)); }

        public void Write(string relative, byte[] bytes)
        {
            Directory.CreateDirectory(Path.GetDirectoryName(PathOf(relative)));
            File.WriteAllBytes(PathOf(relative), bytes);
        }

        public void Dispose()
        {
            TolqDefaults.defaultFirstPlatformFolder = "";
            TestEngine.SetPlatform(-1, false);
            if (Directory.Exists(Root))
                Directory.Delete(Root, true);
        }
    }
}
