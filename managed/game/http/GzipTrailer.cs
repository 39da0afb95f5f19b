// The end of a gzip member: the CRC-32 and the length (modulo 2^32) of the
// data it decodes to, both little-endian, in its last eight bytes. A body cut
// anywhere, or damaged past its header, fails the comparison.
using System;

namespace HTTP
{
    static class GzipTrailer
    {
        const string kCutOrDamaged = "The gzip body is cut short or damaged.";
        // The shortest member: a ten-byte header, an empty deflate block and
        // the trailer.
        const int kShortestMember = 18;

        static readonly uint[] table = BuildTable();

        public static void Check(byte[] packed, int length, byte[] decoded)
        {
            if (length < kShortestMember)
                throw new HttpException(kCutOrDamaged);
            uint crc = ReadUInt32(packed, length - 8);
            uint size = ReadUInt32(packed, length - 4);
            if (size != (uint)decoded.Length || crc != Crc32(decoded))
                throw new HttpException(kCutOrDamaged);
        }

        static uint ReadUInt32(byte[] data, int at)
        {
            return data[at] | (uint)data[at + 1] << 8 | (uint)data[at + 2] << 16 | (uint)data[at + 3] << 24;
        }

        static uint Crc32(byte[] data)
        {
            uint crc = 0xFFFFFFFFu;
            for (int i = 0; i < data.Length; ++i)
                crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
            return ~crc;
        }

        static uint[] BuildTable()
        {
            uint[] entries = new uint[256];
            for (uint n = 0; n < 256; ++n)
            {
                uint c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entries[n] = c;
            }
            return entries;
        }
    }
}
