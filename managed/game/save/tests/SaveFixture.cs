// What the save format tests share: memory saves written in a few lines, byte
// strings built from pieces, and the errors the serializer logs.
using System;
using System.Collections.Generic;
using QortaEngine;

namespace SaveTests
{
    public static class SaveFixture
    {
        public const string Password = "tolq-test";

        public enum Mode { Plain, Cipher, Obfuscate }

        public static TolqSettings Settings(Mode mode)
        {
            TolqSettings settings = new TolqSettings(TolqLocation.Memory);
            settings.encryptionPassword = Password;
            settings.encrypt = mode != Mode.Plain;
            settings.encryptionType = mode == Mode.Obfuscate ? TolqEncryptionType.Obfuscate : TolqEncryptionType.Cipher;
            return settings;
        }

        // The image a memory writer stores after the given writes.
        public static byte[] Save(Action<TolqWriter> write, Mode mode = Mode.Plain)
        {
            using (TolqWriter writer = new TolqWriter(Settings(mode)))
            {
                write(writer);
                writer.Save(false);
                return writer.stream.ReadAll();
            }
        }

        // A reader of the bytes whose own settings ask for no encryption, with
        // the password an encrypted entry needs.
        public static TolqReader Reader(byte[] bytes)
        {
            return new TolqReader(bytes, Settings(Mode.Plain));
        }

        public static int Hash(Type type) { return TolqType.HashOfTypeName(type); }

        // Bytes, Int32 values (little-endian) and byte arrays, concatenated.
        public static byte[] Bytes(params object[] pieces)
        {
            List<byte> bytes = new List<byte>();
            foreach (object piece in pieces)
            {
                if (piece is int)
                    bytes.AddRange(BitConverter.GetBytes((int)piece));
                else if (piece is byte[])
                    bytes.AddRange((byte[])piece);
                else if (piece is char)
                    bytes.Add((byte)(char)piece);
                else
                    bytes.Add(Convert.ToByte(piece));
            }
            return bytes.ToArray();
        }

        public static byte B(int value) { return (byte)value; }

        // One entry with a one-letter tag around the given header and payload.
        public static byte[] Entry(char tag, params object[] headerAndPayload)
        {
            byte[] inner = Bytes(headerAndPayload);
            return Bytes(B(126), B(1), tag, inner.Length + 1, inner, B(123));
        }

        public static byte[] Concat(params byte[][] parts)
        {
            List<byte> bytes = new List<byte>();
            foreach (byte[] part in parts)
                bytes.AddRange(part);
            return bytes.ToArray();
        }
    }

    // Collects the errors the engine log receives while it lives.
    sealed class ErrorLog : IDisposable
    {
        public readonly List<string> Errors = new List<string>();

        public ErrorLog() { Application.RegisterLogCallback(Heard); }

        void Heard(string message, string stackTrace, LogType type)
        {
            if (type == LogType.Error)
                Errors.Add(message);
        }

        public void Dispose() { Application.RegisterLogCallback(null); }
    }
}
