// Managed side of the save reader's fuzz target: the input is a save as a
// damaged disk, an older build or a hostile player may leave it, read whole
// (ReadAll) and listed (GetTags) with every built-in handler registered, and
// as a bare texture record. The
// only acceptable failures are the format's own: a format or end-of-data
// error, the decryption error of an encrypted entry (a cryptographic error),
// a repeated dictionary key, or the engine refusing a stored tag name. Anything else escapes to the native side, which aborts.
using System;
using System.Collections.Generic;
using System.IO;
using System.Security.Cryptography;
using QortaEngine;

namespace Fuzz
{
    public static class SaveReaderFuzz
    {
        const string kPassword = "fuzz-password";
        const string kUndefinedTag = "Tag:";

        static List<byte[]> s_Seeds;

        public static int Prepare()
        {
            // No start-up prefab here: the handlers are registered directly.
            Tolq.initialised = true;
            SaveTypeRegistration.RegisterSaveTypes();
            return 1;
        }

        // The number of the reads that refused the input. The whole read runs
        // twice: with the seeds' password and with none, the settings' default.
        public static int Read(byte[] bytes)
        {
            return Outcome(bytes, kPassword, reader => reader.ReadAll()) + Outcome(bytes, "", reader => reader.ReadAll())
                + Outcome(bytes, kPassword, reader => reader.GetTags())
                + Outcome(bytes, kPassword, reader => reader.ReadTexture2D());
        }

        // Each read's textures (whole or up to its failure) are destroyed after
        // it, so that a long run does not pile them up.
        static int Outcome(byte[] bytes, string password, Action<TolqReader> read)
        {
            HashSet<int> before = new HashSet<int>();
            foreach (QortaEngine.Object texture in QortaEngine.Object.FindObjectsOfType(typeof(Texture2D)))
                before.Add(texture.instanceId);
            try
            {
                TolqSettings settings = Settings(false, TolqEncryptionType.Cipher);
                settings.encryptionPassword = password;
                using (TolqReader reader = new TolqReader(bytes, settings))
                    read(reader);
                return 0;
            }
            catch (TolqFormatException) { return 1; }
            catch (EndOfStreamException) { return 1; }
            catch (CryptographicException) { return 1; }
            // Only the plain error of a key added twice, not its null or range kin.
            catch (ArgumentException e) when (e.GetType() == typeof(ArgumentException)) { return 1; }
            catch (QortaException e) when (e.Message.StartsWith(kUndefinedTag, StringComparison.Ordinal)) { return 1; }
            finally
            {
                foreach (QortaEngine.Object texture in QortaEngine.Object.FindObjectsOfType(typeof(Texture2D)))
                    if (!before.Contains(texture.instanceId))
                        QortaEngine.Object.DestroyImmediateDefault(texture);
            }
        }

        static TolqSettings Settings(bool encrypt, TolqEncryptionType type)
        {
            TolqSettings settings = new TolqSettings(TolqLocation.Memory);
            settings.encryptionPassword = kPassword;
            settings.encrypt = encrypt;
            settings.encryptionType = type;
            return settings;
        }

        // ---- the seed corpus: saves the writer makes

        public static int SeedCount()
        {
            if (s_Seeds == null)
                s_Seeds = MakeSeeds();
            return s_Seeds.Count;
        }

        public static byte[] Seed(int index) { return s_Seeds[index]; }

        static List<byte[]> MakeSeeds()
        {
            List<byte[]> seeds = new List<byte[]>();
            seeds.Add(new byte[0]);
            seeds.Add(Save(false, TolqEncryptionType.Cipher, WriteValues));
            seeds.Add(Save(false, TolqEncryptionType.Cipher, WriteCollections));
            seeds.Add(Save(true, TolqEncryptionType.Cipher, WriteValues));
            seeds.Add(Save(true, TolqEncryptionType.Cipher, WriteCollections));
            seeds.Add(Save(true, TolqEncryptionType.Obfuscate, WriteValues));
            seeds.Add(Save(true, TolqEncryptionType.Obfuscate, WriteCollections));
            GameObject owner = new GameObject("seed");
            owner.transform.position = new Vector3(1, 2, 3);
            seeds.Add(Save(false, TolqEncryptionType.Cipher, writer =>
            {
                writer.Write("transform", owner.transform);
                writer.WriteList("transforms", new List<Transform> { owner.transform, owner.transform });
            }));
            QortaEngine.Object.DestroyImmediateDefault(owner);
            // A texture as an entry and as the bare record its reader takes.
            Texture2D texture = new Texture2D(3, 2);
            seeds.Add(Save(false, TolqEncryptionType.Cipher, writer => writer.Write("texture", texture)));
            using (TolqWriter writer = new TolqWriter(Settings(false, TolqEncryptionType.Cipher)))
            {
                new TolqTexture2DType().Write(texture, writer);
                seeds.Add(writer.stream.ReadAll());
            }
            QortaEngine.Object.DestroyImmediateDefault(texture);
            // An older header: a list named by the Int32 key byte, no hashes.
            seeds.Add(new byte[] { 126, 1, (byte)'l', 11, 0, 0, 0, 83, 2, 0, 1, 0, 0, 0, 7, 0, 0, 0, 123 });
            return seeds;
        }

        static byte[] Save(bool encrypt, TolqEncryptionType type, Action<TolqWriter> write)
        {
            using (TolqWriter writer = new TolqWriter(Settings(encrypt, type)))
            {
                write(writer);
                writer.Save(false);
                return writer.stream.ReadAll();
            }
        }

        static void WriteValues(TolqWriter writer)
        {
            writer.Write("int", 5);
            writer.Write("text", "héllo");
            writer.Write("char", '€');
            writer.Write("decimal", 1.25m);
            writer.Write("double", 0.5);
            writer.Write("long", -7L);
            writer.Write("bool", true);
            writer.Write("vector", new Vector3(1, 2, 3));
            writer.Write("rect", new Rect(1, 2, 3, 4));
            writer.Write("colour", new Color32(10, 20, 30, 40));
            writer.Write("matrix", Matrix4x4.identity);
            writer.Write("bounds", new Bounds(Vector3.zero, Vector3.one));
        }

        static void WriteCollections(TolqWriter writer)
        {
            writer.WriteArray("array", new[] { 1.5f, 2.5f });
            writer.Write2DArray("grid", new int[,] { { 1, 2 }, { 3, 4 } });
            writer.WriteList("list", new List<string> { "a", "bc" });
            writer.WriteHashSet("set", new HashSet<short> { 1, 2 });
            writer.WriteQueue("queue", new Queue<byte>(new byte[] { 1, 2 }));
            writer.WriteStack("stack", new Stack<ulong>(new ulong[] { 1, 2 }));
            writer.WriteDictionary("map", new Dictionary<string, Vector2> { { "k", Vector2.one } });
        }
    }
}
