// Managed bodies of the one-call save benchmark: a 4 KB text saved into and
// loaded from a file of 100 other entries by Tolq.Save and Tolq.Load, and by
// the raw path that knows the layout (read the file, write the merged image
// to a temporary file, flush it to the disk and rename it over the save;
// read the file and decode the one value).
using System;
using System.IO;
using System.Text;

namespace Fixtures
{
    public static class SaveApiBench
    {
        const int kOtherEntries = 100;
        const int kValueLength = 4096;
        const string kValueTag = "value";
        const string kTemporarySuffix = ".tq";

        static string s_Folder;
        static string s_Path;
        static string s_Identifier;
        static string s_Value;
        // A save writes its entry first and copies the stored ones after it:
        // the raw path writes the value's entry (its bytes as Tolq wrote
        // them) and then the file's other entries, and reads the text at its
        // place in the first entry.
        static int s_ValueTextOffset;
        static byte[] s_ValueEntry;

        // 1 when ready and both ways agree on the file and the value.
        public static int Prepare()
        {
            Tolq.initialised = true;
            if (TolqTypeRegistry.types == null)
                SaveTypeRegistration.RegisterSaveTypes();
            // One folder, made afresh by every run, so that none piles up.
            s_Folder = Path.Combine(Path.GetTempPath(), "tolq-api-bench");
            if (Directory.Exists(s_Folder))
                Directory.Delete(s_Folder, true);
            Directory.CreateDirectory(s_Folder);
            s_Path = s_Folder + "/bench.sav";
            s_Identifier = s_Path + "?tag=" + kValueTag;
            s_Value = new string('v', kValueLength);

            for (int i = 0; i < kOtherEntries; i++)
                Tolq.Save("other entry number " + i, s_Path + "?tag=other" + i);
            int othersLength = File.ReadAllBytes(s_Path).Length;
            Tolq.Save(s_Value, s_Identifier);
            byte[] file = File.ReadAllBytes(s_Path);
            s_ValueEntry = new byte[file.Length - othersLength];
            Array.Copy(file, 0, s_ValueEntry, 0, s_ValueEntry.Length);
            // The text ends the entry before its terminator: a two-byte
            // length prefix, then the characters.
            s_ValueTextOffset = s_ValueEntry.Length - 1 - kValueLength - 2;

            int raw = RawSave();
            byte[] rawFile = File.ReadAllBytes(s_Path);
            if (raw != 1 || !Same(file, rawFile) || RawLoad() != kValueLength || TolqLoad() != kValueLength)
                return 0;
            return TolqSave() == 1 && Same(file, File.ReadAllBytes(s_Path)) ? 1 : 0;
        }

        public static int TolqSave()
        {
            Tolq.Save(s_Value, s_Identifier);
            return 1;
        }

        public static int TolqLoad()
        {
            return Tolq.Load<string>(s_Identifier).Length;
        }

        public static int RawSave()
        {
            byte[] file = File.ReadAllBytes(s_Path);
            string temporary = s_Path + kTemporarySuffix;
            using (FileStream target = new FileStream(temporary, FileMode.Create))
            {
                target.Write(s_ValueEntry, 0, s_ValueEntry.Length);
                target.Write(file, s_ValueEntry.Length, file.Length - s_ValueEntry.Length);
                target.Flush(true);
            }
            File.Replace(temporary, s_Path, null);
            return 1;
        }

        public static int RawLoad()
        {
            byte[] file = File.ReadAllBytes(s_Path);
            using (BinaryReader reader = new BinaryReader(new MemoryStream(file), Encoding.UTF8))
            {
                reader.BaseStream.Position = s_ValueTextOffset;
                return reader.ReadString().Length;
            }
        }

        static bool Same(byte[] a, byte[] b)
        {
            if (a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; i++)
                if (a[i] != b[i])
                    return false;
            return true;
        }
    }
}
