// Managed bodies of the save benchmark: the same save image made and read
// back by the serializer and by a plain BinaryWriter/BinaryReader loop, and
// the last tag of a save found by a scan and through the tag cache.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace Fixtures
{
    public static class SaveBench
    {
        const int kTaggedEntries = 1000;
        const int kFloats = 100000;
        const string kArrayTag = "floats";
        const byte kMarker = 126, kTerminator = 123, kHashesFollow = 255, kArray = 81;

        static string[] s_Tags;
        static float[] s_Floats;
        static TolqSettings s_Settings;
        static byte[] s_Image;
        static TolqReader s_Scanning;
        static TolqReader s_Cached;

        // 1 when ready; 0 when the two ways do not make the same bytes (the
        // comparison would then mean nothing) or a body gives a wrong answer.
        public static int Prepare()
        {
            // No start-up prefab here: the handlers are registered directly.
            Tolq.initialised = true;
            SaveTypeRegistration.RegisterSaveTypes();
            s_Tags = new string[kTaggedEntries];
            for (int i = 0; i < kTaggedEntries; i++)
                s_Tags[i] = "entry" + i;
            s_Floats = new float[kFloats];
            for (int i = 0; i < kFloats; i++)
                s_Floats[i] = i * 0.5f;
            s_Settings = new TolqSettings(TolqLocation.Memory);
            s_Image = WriteWithTolq();
            byte[] plain = WriteWithBinaryWriter();
            if (plain.Length != s_Image.Length)
                return 0;
            for (int i = 0; i < plain.Length; i++)
                if (plain[i] != s_Image[i])
                    return 0;

            s_Scanning = new TolqReader(s_Image, s_Settings);
            s_Cached = new TolqReader(s_Image, s_Settings.Clone());
            s_Cached.FillTagCache();
            bool answers = FindLastByScan() == kTaggedEntries - 1 && FindLastByCache() == kTaggedEntries - 1
                && TolqRoundTrip() == kTaggedEntries + 1 && BinaryRoundTrip() == kTaggedEntries + 1;
            return answers ? 1 : 0;
        }

        public static int TolqRoundTrip()
        {
            byte[] image = WriteWithTolq();
            using (TolqReader reader = new TolqReader(image, s_Settings))
                return reader.ReadAll().GetTags().Length;
        }

        public static int BinaryRoundTrip()
        {
            return ReadWithBinaryReader(WriteWithBinaryWriter()).Count;
        }

        public static int FindLastByScan()
        {
            return s_Scanning.Read<int>(s_Tags[kTaggedEntries - 1]);
        }

        public static int FindLastByCache()
        {
            return s_Cached.Read<int>(s_Tags[kTaggedEntries - 1]);
        }

        static byte[] WriteWithTolq()
        {
            using (TolqWriter writer = TolqWriter.Create(s_Settings))
            {
                for (int i = 0; i < kTaggedEntries; i++)
                    writer.Write<int>(s_Tags[i], i);
                writer.WriteArray<float>(kArrayTag, s_Floats);
                return writer.stream.ReadAll();
            }
        }

        static byte[] WriteWithBinaryWriter()
        {
            int intHash = TolqType.HashOfTypeName(typeof(int));
            int floatHash = TolqType.HashOfTypeName(typeof(float));
            using (var buffer = new MemoryStream())
            using (var writer = new BinaryWriter(buffer, new UTF8Encoding(false)))
            {
                for (int i = 0; i < kTaggedEntries; i++)
                {
                    long length = BeginEntry(writer, s_Tags[i]);
                    writer.Write(kHashesFollow);
                    writer.Write(intHash);
                    writer.Write(i);
                    EndEntry(writer, length);
                }
                long arrayLength = BeginEntry(writer, kArrayTag);
                writer.Write(kArray);
                writer.Write(kHashesFollow);
                writer.Write(floatHash);
                writer.Write(s_Floats.Length);
                foreach (float value in s_Floats)
                    writer.Write(value);
                EndEntry(writer, arrayLength);
                writer.Flush();
                return buffer.ToArray();
            }
        }

        static long BeginEntry(BinaryWriter writer, string tag)
        {
            writer.Write(kMarker);
            writer.Write(tag);
            long length = writer.BaseStream.Position;
            writer.Write(0);
            return length;
        }

        static void EndEntry(BinaryWriter writer, long length)
        {
            writer.Write(kTerminator);
            long end = writer.BaseStream.Position;
            writer.BaseStream.Position = length;
            writer.Write((int)(end - length - 4));
            writer.BaseStream.Position = end;
        }

        static Dictionary<string, object> ReadWithBinaryReader(byte[] image)
        {
            var values = new Dictionary<string, object>();
            using (var reader = new BinaryReader(new MemoryStream(image), new UTF8Encoding(false)))
            {
                Stream stream = reader.BaseStream;
                while (stream.Position < stream.Length)
                {
                    reader.ReadByte();
                    string tag = reader.ReadString();
                    long next = reader.ReadInt32() + stream.Position;
                    byte code = reader.ReadByte();
                    if (code == kArray)
                    {
                        reader.ReadByte();
                        reader.ReadInt32();
                        var array = new float[reader.ReadInt32()];
                        for (int i = 0; i < array.Length; i++)
                            array[i] = reader.ReadSingle();
                        values[tag] = array;
                    }
                    else
                    {
                        reader.ReadInt32();
                        values[tag] = reader.ReadInt32();
                    }
                    stream.Position = next;
                }
            }
            return values;
        }
    }
}
