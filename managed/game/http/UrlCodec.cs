// Percent-encoding of the values the game puts into request URLs, URL decoding
// with the engine's rules (those of WWW.UnEscapeURL), and query strings split
// into a dictionary.
using System;
using System.Collections.Generic;
using System.Text;
using QortaEngine;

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
            // The engine's own decoder: the escaped text is read as US-ASCII
            // (any other character is a '?') and a bad hex pair gives '?'.
            return WebTranscoder.UrlDecodeTextWithEncoding(text, utf8);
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
