// Managed side of the image header target: the input is a downloaded body.
// Reading its stated size must answer true with a size or false, never raise;
// a size it answers is never negative.
using System;
using System.Collections.Generic;

namespace Fuzz
{
    public static class ImageHeaderFuzz
    {
        static List<byte[]> s_Seeds;

        public static int Prepare() { return 1; }

        // 1 when the header was refused.
        public static int Read(byte[] bytes)
        {
            int width, height;
            if (!UiImageHeader.TryReadSize(bytes, out width, out height))
                return 1;
            if (width < 0 || height < 0)
                throw new InvalidOperationException("a stated size is negative");
            return 0;
        }

        public static int SeedCount()
        {
            if (s_Seeds == null)
                s_Seeds = MakeSeeds();
            return s_Seeds.Count;
        }

        public static byte[] Seed(int index) { return s_Seeds[index]; }

        static byte[] Png(uint width, uint height)
        {
            byte[] png = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, (byte)'I', (byte)'H', (byte)'D', (byte)'R',
                           0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0, 0, 0 };
            for (int i = 0; i < 4; ++i)
            {
                png[16 + i] = (byte)(width >> (24 - 8 * i));
                png[20 + i] = (byte)(height >> (24 - 8 * i));
            }
            return png;
        }

        static byte[] Jpeg(int width, int height)
        {
            return new byte[] { 0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, (byte)(height >> 8), (byte)height,
                                (byte)(width >> 8), (byte)width, 1, 1, 0x11, 0 };
        }

        static List<byte[]> MakeSeeds()
        {
            byte[] truncated = Png(4, 2);
            Array.Resize(ref truncated, 20);
            return new List<byte[]>
            {
                Png(4, 2), Png(70000, 2), Png(0, 0), Png(0xFFFFFFFF, 1), truncated,
                Jpeg(640, 480), Jpeg(0, 0), new byte[] { 0xFF, 0xD8, 0xFF, 0xE0, 0, 1 },
                System.Text.Encoding.ASCII.GetBytes("<html>no picture</html>"), new byte[0],
            };
        }
    }
}
