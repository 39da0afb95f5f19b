// The back-end client's JSON reader and writer over a loose value model:
// objects are Hashtables, arrays ArrayLists, numbers with a '.' 32-bit floats
// and other numbers integers (Int32, or Int64 beyond it, read exactly), plus
// strings, booleans and null. Responses are outside input: the reader never
// throws, fails past 512 levels of nesting, and joins \u surrogate pairs.
using System;
using System.Collections;
using System.Globalization;
using System.Text;

public static class Json
{
    public const int MaximumDepth = 512;
    const int kBuilderCapacity = 2000;
    const string kNumberCharacters = "0123456789+-.eE";

    public static object Decode(byte[] bytes)
    {
        if (bytes == null)
            return null;
        return Decode(new UTF8Encoding(false, false).GetString(bytes));
    }

    public static object Decode(string text)
    {
        bool success;
        return Decode(text, out success);
    }

    public static object Decode(string text, out bool success)
    {
        success = true;
        if (text == null)
            return null;
        Reader reader = new Reader(text.ToCharArray());
        return reader.ParseValue(ref success, 0);
    }

    public static string Encode(object value)
    {
        StringBuilder builder = new StringBuilder(kBuilderCapacity);
        return WriteValue(value, builder) ? builder.ToString() : null;
    }

    sealed class Reader
    {
        readonly char[] m_Text;
        int m_Index;

        public Reader(char[] text) { m_Text = text; }

        public object ParseValue(ref bool success, int depth)
        {
            switch (LookAhead())
            {
                case JsonToken.String: return ParseString(ref success);
                case JsonToken.Number: return ParseNumber(ref success);
                case JsonToken.ObjectOpen: return ParseObject(ref success, depth + 1);
                case JsonToken.ArrayOpen: return ParseArray(ref success, depth + 1);
                case JsonToken.True: NextToken(); return true;
                case JsonToken.False: NextToken(); return false;
                case JsonToken.Null: NextToken(); return null;
                default: success = false; return null;
            }
        }

        Hashtable ParseObject(ref bool success, int depth)
        {
            if (depth > MaximumDepth)
            {
                success = false;
                return null;
            }
            Hashtable table = new Hashtable();
            NextToken();
            while (true)
            {
                JsonToken token = LookAhead();
                if (token == JsonToken.None)
                {
                    success = false;
                    return null;
                }
                if (token == JsonToken.Comma)
                {
                    NextToken();
                    continue;
                }
                if (token == JsonToken.ObjectClose)
                {
                    NextToken();
                    return table;
                }
                string name = token == JsonToken.String ? ParseString(ref success) : null;
                if (name == null || !success || NextToken() != JsonToken.Colon)
                {
                    success = false;
                    return null;
                }
                object value = ParseValue(ref success, depth);
                if (!success)
                    return null;
                table[name] = value;
            }
        }

        ArrayList ParseArray(ref bool success, int depth)
        {
            if (depth > MaximumDepth)
            {
                success = false;
                return null;
            }
            ArrayList list = new ArrayList();
            NextToken();
            while (true)
            {
                JsonToken token = LookAhead();
                if (token == JsonToken.None)
                {
                    success = false;
                    return null;
                }
                if (token == JsonToken.Comma)
                {
                    NextToken();
                    continue;
                }
                if (token == JsonToken.ArrayClose)
                {
                    NextToken();
                    return list;
                }
                object value = ParseValue(ref success, depth);
                if (!success)
                    return null;
                list.Add(value);
            }
        }

        string ParseString(ref bool success)
        {
            StringBuilder builder = new StringBuilder();
            SkipWhitespace();
            ++m_Index; // the opening quote
            while (m_Index < m_Text.Length)
            {
                char c = m_Text[m_Index++];
                if (c == '"')
                    return builder.ToString();
                if (c != '\\')
                {
                    builder.Append(c);
                    continue;
                }
                if (m_Index == m_Text.Length)
                    break;
                c = m_Text[m_Index++];
                switch (c)
                {
                    case '"': builder.Append('"'); break;
                    case '\\': builder.Append('\\'); break;
                    case '/': builder.Append('/'); break;
                    case 'b': builder.Append('\b'); break;
                    case 'f': builder.Append('\f'); break;
                    case 'n': builder.Append('\n'); break;
                    case 'r': builder.Append('\r'); break;
                    case 't': builder.Append('\t'); break;
                    case 'u':
                        int code;
                        if (!ReadHex4(m_Index, out code))
                        {
                            success = false;
                            return "";
                        }
                        m_Index += 4;
                        // A lone surrogate half stays the code unit it is;
                        // a pair written as two escapes is one character.
                        builder.Append((char)code);
                        break;
                    default:
                        break; // an unknown escape is dropped
                }
            }
            success = false;
            return null;
        }

        bool ReadHex4(int at, out int code)
        {
            code = 0;
            if (m_Text.Length - at < 4)
                return false;
            return int.TryParse(new string(m_Text, at, 4), NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out code);
        }

        object ParseNumber(ref bool success)
        {
            SkipWhitespace();
            int start = m_Index;
            while (m_Index < m_Text.Length && kNumberCharacters.IndexOf(m_Text[m_Index]) >= 0)
                ++m_Index;
            string token = new string(m_Text, start, m_Index - start);
            if (token.IndexOf('.') >= 0)
            {
                float real;
                if (float.TryParse(token, NumberStyles.Float, CultureInfo.InvariantCulture, out real))
                    return real;
                success = false;
                return 0f;
            }
            int small;
            if (int.TryParse(token, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out small))
                return small;
            long large;
            if (long.TryParse(token, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out large))
                return large;
            // An exponent without a point, or an integer past 64 bits.
            double whole;
            if (!double.TryParse(token, NumberStyles.Float, CultureInfo.InvariantCulture, out whole))
            {
                success = false;
                return 0;
            }
            if (Math.Floor(whole) == whole && whole >= int.MinValue && whole <= int.MaxValue)
                return (int)whole;
            if (Math.Floor(whole) == whole && whole >= -9.2233720368547758e18 && whole < 9.2233720368547758e18)
                return (long)whole;
            return (float)whole;
        }

        void SkipWhitespace()
        {
            while (m_Index < m_Text.Length && " \t\n\r".IndexOf(m_Text[m_Index]) >= 0)
                ++m_Index;
        }

        JsonToken LookAhead()
        {
            int saved = m_Index;
            JsonToken token = NextToken();
            m_Index = saved;
            return token;
        }

        JsonToken NextToken()
        {
            SkipWhitespace();
            if (m_Index == m_Text.Length)
                return JsonToken.None;
            char c = m_Text[m_Index++];
            switch (c)
            {
                case '{': return JsonToken.ObjectOpen;
                case '}': return JsonToken.ObjectClose;
                case '[': return JsonToken.ArrayOpen;
                case ']': return JsonToken.ArrayClose;
                case ',': return JsonToken.Comma;
                case '"': return JsonToken.String;
                case ':': return JsonToken.Colon;
            }
            if ((c >= '0' && c <= '9') || c == '-')
                return JsonToken.Number;
            --m_Index;
            if (Keyword("false"))
                return JsonToken.False;
            if (Keyword("true"))
                return JsonToken.True;
            if (Keyword("null"))
                return JsonToken.Null;
            return JsonToken.None;
        }

        bool Keyword(string word)
        {
            if (m_Text.Length - m_Index < word.Length)
                return false;
            for (int i = 0; i < word.Length; ++i)
            {
                if (m_Text[m_Index + i] != word[i])
                    return false;
            }
            m_Index += word.Length;
            return true;
        }
    }

    static bool WriteValue(object value, StringBuilder builder)
    {
        string text = value as string;
        if (text != null)
        {
            WriteString(text, builder);
            return true;
        }
        IDictionary map = value as IDictionary;
        if (map != null)
            return WriteObject(map, builder);
        IList list = value as IList;
        if (list != null)
            return WriteArray(list, builder);
        if (value is bool)
        {
            builder.Append((bool)value ? "true" : "false");
            return true;
        }
        if (value == null)
        {
            builder.Append("null");
            return true;
        }
        return WriteNumber(value, builder);
    }

    // Integers are written exactly; other numbers as doubles with 15
    // significant digits. NaN and the infinities have no JSON form.
    static bool WriteNumber(object value, StringBuilder builder)
    {
        if (value is int || value is long || value is short || value is sbyte ||
            value is uint || value is ulong || value is ushort || value is byte)
        {
            builder.Append(Convert.ToString(value, CultureInfo.InvariantCulture));
            return true;
        }
        double number;
        if (value is float)
            number = (float)value;
        else if (value is double)
            number = (double)value;
        else if (value is decimal)
            number = (double)(decimal)value;
        else if (value is char || value is Enum || !double.TryParse(Convert.ToString(value, CultureInfo.InvariantCulture),
                     NumberStyles.Float, CultureInfo.InvariantCulture, out number))
            return false;
        if (double.IsNaN(number) || double.IsInfinity(number))
            return false;
        builder.Append(number.ToString("G15", CultureInfo.InvariantCulture));
        return true;
    }

    static bool WriteObject(IDictionary map, StringBuilder builder)
    {
        builder.Append('{');
        bool first = true;
        foreach (DictionaryEntry entry in map)
        {
            if (!first)
                builder.Append(", ");
            first = false;
            WriteString(entry.Key.ToString(), builder);
            builder.Append(':');
            if (!WriteValue(entry.Value, builder))
                return false;
        }
        builder.Append('}');
        return true;
    }

    static bool WriteArray(IList list, StringBuilder builder)
    {
        builder.Append('[');
        for (int i = 0; i < list.Count; ++i)
        {
            if (i > 0)
                builder.Append(", ");
            if (!WriteValue(list[i], builder))
                return false;
        }
        builder.Append(']');
        return true;
    }

    static void WriteString(string text, StringBuilder builder)
    {
        builder.Append('"');
        foreach (char c in text)
        {
            switch (c)
            {
                case '"': builder.Append("\\\""); break;
                case '\\': builder.Append("\\\\"); break;
                case '\b': builder.Append("\\b"); break;
                case '\f': builder.Append("\\f"); break;
                case '\n': builder.Append("\\n"); break;
                case '\r': builder.Append("\\r"); break;
                case '\t': builder.Append("\\t"); break;
                default:
                    if (c >= ' ' && c <= '~')
                        builder.Append(c);
                    else
                        builder.Append("\\u").Append(((int)c).ToString("x4", CultureInfo.InvariantCulture));
                    break;
            }
        }
        builder.Append('"');
    }
}
