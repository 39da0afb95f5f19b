// Percent-encoding of the values the game puts into request URLs, URL decoding
// with the engine's rules (those of WWW.UnEscapeURL), and query strings split
// into a dictionary.
using System;
using System.Collections.Generic;
using System.Text;

namespace HTTP
{
    public static class UrlCodec
    {
        // RFC 3986's unreserved characters: written as they are, all else is escaped.
        static readonly string safeCharacters;
        static readonly string hexDigits;
        static readonly Encoding utf8;

        static UrlCodec()
        {
            safeCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
            hexDigits = "0123456789ABCDEF";
            utf8 = new UTF8Encoding(false, false);
        }

        public static string Encode(string text)
        {
            if (text == null)
                throw new ArgumentNullException("text");
            StringBuilder builder = new StringBuilder(text.Length * 3);
            for (int i = 0; i < text.Length; i++)
            {
                char c = text[i];
                if (safeCharacters.IndexOf(c) >= 0)
                {
                    builder.Append(c);
                    continue;
                }
                // A surrogate pair is one code point and one 4-byte UTF-8 sequence;
                // a surrogate without its partner encodes as U+FFFD.
                int count = char.IsHighSurrogate(c) && i + 1 < text.Length && char.IsLowSurrogate(text[i + 1]) ? 2 : 1;
                byte[] bytes = utf8.GetBytes(text.ToCharArray(i, count));
                i += count - 1;
                foreach (byte b in bytes)
                {
                    builder.Append('%');
                    builder.Append(hexDigits[b >> 4]);
                    builder.Append(hexDigits[b & 15]);
                }
            }
            return builder.ToString();
        }

        public static string Decode(string text)
        {
            if (text == null)
                return null;
            if (text.IndexOf('%') < 0 && text.IndexOf('+') < 0)
                return text;
            // The escaped text is read as US-ASCII: any other character is a '?'.
            byte[] input = Encoding.ASCII.GetBytes(text);
            byte[] output = new byte[input.Length];
            int length = 0;
            for (int i = 0; i < input.Length; )
            {
                byte b = input[i];
                if (b == (byte)'+')
                {
                    output[length++] = 0x20;
                    i += 1;
                }
                else if (b == (byte)'%' && i + 2 < input.Length)
                {
                    output[length++] = HexToByte(input[i + 1], input[i + 2]);
                    i += 3;
                }
                else
                {
                    output[length++] = b;
                    i += 1;
                }
            }
            return utf8.GetString(output, 0, length);
        }

        // Two digits to a byte; a digit that is no hex digit gives '?' for the pair.
        static byte HexToByte(byte high, byte low)
        {
            int result = 0;
            foreach (byte digit in new byte[] { high, low })
            {
                int value;
                if (digit >= '0' && digit <= '9')
                    value = digit - '0';
                else if (digit >= 'A' && digit <= 'Z')
                    value = digit - 'A' + 10;
                else if (digit >= 'a' && digit <= 'z')
                    value = digit - 'a' + 10;
                else
                    value = digit;
                if (value > 15)
                    return (byte)'?';
                result = ((result << 4) & 0xFF) + value;
            }
            return (byte)result;
        }

        public static Dictionary<string, string> ParseQuery(string text)
        {
            if (text == null)
                throw new ArgumentNullException("text");
            Dictionary<string, string> result = new Dictionary<string, string>();
            if (text.Length == 0)
                return result;
            // The text is taken as it is: a leading '?' belongs to the first name.
            foreach (string pair in text.Split('&'))
            {
                string[] parts = pair.Split('=');
                if (parts.Length < 2)
                    continue;
                result[Decode(parts[0])] = Decode(parts[1]);
            }
            return result;
        }
    }
}
