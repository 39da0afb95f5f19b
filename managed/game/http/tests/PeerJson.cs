// Reads the peer's JSON answers: objects become dictionaries, arrays lists,
// strings strings; true, false and null their C# values; numbers doubles.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace HTTP.Tests
{
    static class PeerJson
    {
        public static object Parse(string text)
        {
            int at = 0;
            object value = Value(text, ref at);
            Space(text, ref at);
            if (at != text.Length)
                throw new FormatException("text after the JSON value at " + at + ": " + text);
            return value;
        }

        static void Space(string text, ref int at)
        {
            while (at < text.Length && char.IsWhiteSpace(text[at]))
                at++;
        }

        static void Expect(string text, ref int at, char c)
        {
            Space(text, ref at);
            if (at >= text.Length || text[at] != c)
                throw new FormatException("'" + c + "' expected at " + at + ": " + text);
            at++;
        }

        static object Value(string text, ref int at)
        {
            Space(text, ref at);
            if (at >= text.Length)
                throw new FormatException("a value expected at the end: " + text);
            char c = text[at];
            if (c == '{')
            {
                Dictionary<string, object> obj = new Dictionary<string, object>();
                at++;
                Space(text, ref at);
                if (text[at] == '}') { at++; return obj; }
                while (true)
                {
                    Space(text, ref at);
                    string key = String(text, ref at);
                    Expect(text, ref at, ':');
                    obj[key] = Value(text, ref at);
                    Space(text, ref at);
                    if (text[at] == '}') { at++; return obj; }
                    Expect(text, ref at, ',');
                }
            }
            if (c == '[')
            {
                List<object> list = new List<object>();
                at++;
                Space(text, ref at);
                if (text[at] == ']') { at++; return list; }
                while (true)
                {
                    list.Add(Value(text, ref at));
                    Space(text, ref at);
                    if (text[at] == ']') { at++; return list; }
                    Expect(text, ref at, ',');
                }
            }
            if (c == '"')
                return String(text, ref at);
            foreach (KeyValuePair<string, object> word in new[] {
                new KeyValuePair<string, object>("true", true), new KeyValuePair<string, object>("false", false),
                new KeyValuePair<string, object>("null", null) })
            {
                if (string.CompareOrdinal(text, at, word.Key, 0, word.Key.Length) == 0)
                {
                    at += word.Key.Length;
                    return word.Value;
                }
            }
            int start = at;
            while (at < text.Length && "+-.eE0123456789".IndexOf(text[at]) >= 0)
                at++;
            return double.Parse(text.Substring(start, at - start), CultureInfo.InvariantCulture);
        }

        static string String(string text, ref int at)
        {
            Expect(text, ref at, '"');
            StringBuilder result = new StringBuilder();
            while (text[at] != '"')
            {
                char c = text[at++];
                if (c != '\\')
                {
                    result.Append(c);
                    continue;
                }
                c = text[at++];
                switch (c)
                {
                    case 'b': result.Append('\b'); break;
                    case 'f': result.Append('\f'); break;
                    case 'n': result.Append('\n'); break;
                    case 'r': result.Append('\r'); break;
                    case 't': result.Append('\t'); break;
                    case 'u':
                        result.Append((char)int.Parse(text.Substring(at, 4), NumberStyles.HexNumber));
                        at += 4;
                        break;
                    default: result.Append(c); break;
                }
            }
            at++;
            return result.ToString();
        }
    }
}
