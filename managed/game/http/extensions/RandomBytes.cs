// Unpredictable bytes from the operating system's generator, for values a
// peer must not guess (WebSocket mask keys).
using System;
using System.Collections.Generic;
using System.Security.Cryptography;

namespace QorExtensions
{
    public static class RandomBytes
    {
        static readonly RandomNumberGenerator generator = RandomNumberGenerator.Create();

        // Overwrites count bytes of the list from offset.
        public static void Fill(IList<byte> bytes, int offset, int count)
        {
            if (bytes == null)
                throw new ArgumentNullException("bytes");
            if (offset < 0 || count < 0 || offset > bytes.Count - count)
                throw new ArgumentOutOfRangeException("count");
            byte[] drawn = new byte[count];
            lock (generator)
                generator.GetBytes(drawn);
            for (int i = 0; i < count; ++i)
                bytes[offset + i] = drawn[i];
        }
    }
}
