// The pixel size a PNG or JPEG file states in its header, read before any
// decoding so that a downloaded picture can be refused by its size alone.
public static class UiImageHeader
{
    static readonly byte[] PngSignature = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };

    public static bool TryReadSize(byte[] data, out int width, out int height)
    {
        width = height = 0;
        if (data == null)
            return false;
        if (IsPng(data))
        {
            // The first chunk is IHDR: width and height big-endian after its type.
            if (data.Length < 24 || data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R')
                return false;
            long w = BigEndian32(data, 16), h = BigEndian32(data, 20);
            if (w > int.MaxValue || h > int.MaxValue)
                return false;
            width = (int)w;
            height = (int)h;
            return true;
        }
        if (data.Length >= 4 && data[0] == 0xFF && data[1] == 0xD8)
            return TryReadJpegSize(data, out width, out height);
        return false;
    }

    static bool IsPng(byte[] data)
    {
        if (data.Length < PngSignature.Length)
            return false;
        for (int i = 0; i < PngSignature.Length; ++i)
            if (data[i] != PngSignature[i])
                return false;
        return true;
    }

    static long BigEndian32(byte[] d, int at)
    {
        return ((long)d[at] << 24) | ((long)d[at + 1] << 16) | ((long)d[at + 2] << 8) | d[at + 3];
    }

    // Walks the marker segments to the first start-of-frame.
    static bool TryReadJpegSize(byte[] d, out int width, out int height)
    {
        width = height = 0;
        int at = 2;
        while (at + 4 <= d.Length)
        {
            if (d[at] != 0xFF)
                return false;
            byte marker = d[at + 1];
            if (marker == 0xFF)
            {
                ++at;
                continue;
            }
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            {
                at += 2;
                continue;
            }
            if (marker == 0xD9 || marker == 0xDA)
                return false;
            int length = (d[at + 2] << 8) | d[at + 3];
            if (length < 2)
                return false;
            bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame)
            {
                if (at + 9 > d.Length || length < 7)
                    return false;
                height = (d[at + 5] << 8) | d[at + 6];
                width = (d[at + 7] << 8) | d[at + 8];
                return true;
            }
            at += 2 + length;
        }
        return false;
    }
}
