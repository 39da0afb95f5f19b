// The byte-level encodings of web forms and URLs: URL encoding of names and
// values ('+' for a space, lower-case hex), the Q encoding of RFC 2047 for
// multipart header names ('_' for a space, upper-case hex), their decoders and
// a test for printable 7-bit text.
using System;
using System.IO;
using System.Text;

namespace QortaEngine
{
    public static class WebTranscoder
    {
        static readonly byte[] s_QHexDigits = Encoding.ASCII.GetBytes("0123456789ABCDEF");
        static readonly byte[] s_UrlHexDigits = Encoding.ASCII.GetBytes("0123456789abcdef");
        const byte kUrlEscape = (byte)'%';
        const byte kUrlSpace = (byte)'+';
        // Form encoding keeps letters, digits and "*-._" as they are.
        static readonly byte[] s_UrlEscaped = Encoding.ASCII.GetBytes("!\"#$%&'()+,/:;<=>?@[\\]^`{|}~");
        const byte kQEscape = (byte)'=';
        const byte kQSpace = (byte)'_';
        // An encoded word in a phrase keeps letters, digits and "!*+-/" only.
        static readonly byte[] s_QEscaped = Encoding.ASCII.GetBytes("\"#$%&'(),.:;<=>?@[\\]^_`{|}~");

        public static byte HexToByte(byte[] bytes, int offset)
        {
            byte result = 0;
            for (int i = offset; i < offset + 2; i++)
            {
                result = (byte)(result << 4);
                int digit = bytes[i];
                if (digit >= '0' && digit <= '9') digit -= '0';
                else if (digit >= 'A' && digit <= 'K') digit -= 'A' - 10;
                else if (digit >= 'a' && digit <= 'f') digit -= 'a' - 10;
                if (digit > 15) return (byte)'?';
                result += (byte)digit;
            }
            return result;
        }

        public static byte[] ByteToHex(byte value, byte[] table)
        {
            return new byte[] { table[value >> 4], table[value & 15] };
        }

        public static string UrlEncodeText(string text) { return UrlEncodeTextWithEncoding(text, Encoding.UTF8); }

        public static string UrlEncodeTextWithEncoding(string text, Encoding encoding)
        {
            return WWW.textEncoding.GetString(UrlEncodeBytes(encoding.GetBytes(text)));
        }

        public static byte[] UrlEncodeBytes(byte[] bytes)
        {
            return Encode(bytes, kUrlEscape, kUrlSpace, s_UrlEscaped, false);
        }

        public static string QEncodeText(string text) { return QEncodeTextWithEncoding(text, Encoding.UTF8); }

        public static string QEncodeTextWithEncoding(string text, Encoding encoding)
        {
            return WWW.textEncoding.GetString(QEncodeBytes(encoding.GetBytes(text)));
        }

        public static byte[] QEncodeBytes(byte[] bytes)
        {
            return Encode(bytes, kQEscape, kQSpace, s_QEscaped, true);
        }

        // upperCaseHex selects the Q encoding's digits, else the URL's.
        public static byte[] Encode(byte[] input, byte escape, byte space, byte[] alwaysEscaped, bool upperCaseHex)
        {
            byte[] table = upperCaseHex ? s_QHexDigits : s_UrlHexDigits;
            using (MemoryStream output = new MemoryStream(input.Length * 2))
            {
                foreach (byte b in input)
                {
                    if (b == 0x20)
                        output.WriteByte(space);
                    else if (b < 0x20 || b > 0x7E || SetContains(alwaysEscaped, b))
                    {
                        output.WriteByte(escape);
                        output.Write(ByteToHex(b, table), 0, 2);
                    }
                    else
                        output.WriteByte(b);
                }
                return output.ToArray();
            }
        }

        public static bool SetContains(byte[] set, byte value)
        {
            return Array.IndexOf<byte>(set, value) != -1;
        }

        public static string UrlDecodeText(string text) { return UrlDecodeTextWithEncoding(text, Encoding.UTF8); }

        public static string UrlDecodeTextWithEncoding(string text, Encoding encoding)
        {
            return encoding.GetString(UrlDecodeBytes(WWW.textEncoding.GetBytes(text)));
        }

        public static byte[] UrlDecodeBytes(byte[] bytes) { return Decode(bytes, kUrlEscape, kUrlSpace); }

        public static string QDecodeText(string text) { return QDecodeTextWithEncoding(text, Encoding.UTF8); }

        public static string QDecodeTextWithEncoding(string text, Encoding encoding)
        {
            return encoding.GetString(QDecodeBytes(Encoding.ASCII.GetBytes(text)));
        }

        public static byte[] QDecodeBytes(byte[] bytes) { return Decode(bytes, kQEscape, kQSpace); }

        // An escape byte without two bytes after it is kept as it is.
        public static byte[] Decode(byte[] input, byte escape, byte space)
        {
            using (MemoryStream output = new MemoryStream(input.Length))
            {
                for (int i = 0; i < input.Length;)
                {
                    if (input[i] == space)
                    {
                        output.WriteByte(0x20);
                        i++;
                    }
                    else if (input[i] == escape && i + 2 < input.Length)
                    {
                        output.WriteByte(HexToByte(input, i + 1));
                        i += 3;
                    }
                    else
                    {
                        output.WriteByte(input[i]);
                        i++;
                    }
                }
                return output.ToArray();
            }
        }

        public static bool SevenBitCleanText(string text) { return SevenBitCleanWithEncoding(text, Encoding.UTF8); }

        public static bool SevenBitCleanWithEncoding(string text, Encoding encoding) { return SevenBitClean(encoding.GetBytes(text)); }

        public static bool SevenBitClean(byte[] bytes)
        {
            foreach (byte b in bytes)
                if (b < 0x20 || b > 0x7E)
                    return false;
            return true;
        }
    }
}
