// The JSON reader, mapper and writer that the utility library's Json and the
// HTTP library's HttpJson share. The two differ only in how a number without a
// decimal marker is boxed (32-bit or 64-bit); everything else is this code.
using System;
using System.Collections;
using System.Globalization;
using System.Reflection;
using System.Text;

namespace QorExtensions
{
    public enum JsonToken
    {
        None = 0,
        ObjectStart = 1,
        ObjectEnd = 2,
        ArrayStart = 3,
        ArrayEnd = 4,
        Colon = 5,
        Comma = 6,
        String = 7,
        Number = 8,
        True = 9,
        False = 10,
        Null = 11,
    }

    internal sealed class JsonCodec
    {
        const string kWhitespace = " \t\n\r";
        const string kNumberCharacters = "0123456789+-.eE";
        const string kDecimalMarker = ".";
        // Objects and arrays nest at most this deep: a peer's text is read by
        // recursion, and a deeper one fails instead of exhausting the stack.
        internal const int kMaximumDepth = 512;
        // Hexadecimal digits with white space allowed at either end.
        const NumberStyles kEscapeStyle = (NumberStyles)515;
        // Every option: white space, signs, parentheses, decimal point,
        // thousands separators, exponent and currency symbol.
        const NumberStyles kNumberStyle = (NumberStyles)511;
        // Numbers are written in the general form that reads back to the same
        // value; dates in the round-trip ISO 8601 form, quoted so that the text
        // stays JSON.
        const string kDateFormat = "o";

        public static readonly JsonCodec Narrow = new JsonCodec(false);
        public static readonly JsonCodec Wide = new JsonCodec(true);

        readonly bool m_WideIntegers;

        JsonCodec(bool wideIntegers) { m_WideIntegers = wideIntegers; }

        // ---- reader

        public object Decode(string text, out bool success)
        {
            success = true;
            if (text == null)
                return null;
            char[] chars = text.ToCharArray();
            int index = 0;
            return ReadValue(chars, ref index, ref success, 0);
        }

        public object Decode(byte[] bytes, out bool success)
        {
            // The UTF-8 decoder replaces invalid sequences and keeps a byte-order mark as a character.
            return Decode(bytes == null ? null : Encoding.UTF8.GetString(bytes), out success);
        }

        static bool IsWhitespace(char c) { return kWhitespace.IndexOf(c) >= 0; }

        static void SkipWhitespace(char[] chars, ref int index)
        {
            while (index < chars.Length && IsWhitespace(chars[index]))
                ++index;
        }

        static bool Spells(char[] chars, int index, string word)
        {
            if (chars.Length - index < word.Length)
                return false;
            for (int i = 0; i < word.Length; ++i)
            {
                if (chars[index + i] != word[i])
                    return false;
            }
            return true;
        }

        internal static JsonToken ReadToken(char[] chars, ref int index)
        {
            SkipWhitespace(chars, ref index);
            if (index == chars.Length)
                return JsonToken.None;
            char c = chars[index++];
            switch (c)
            {
                case '{': return JsonToken.ObjectStart;
                case '}': return JsonToken.ObjectEnd;
                case '[': return JsonToken.ArrayStart;
                case ']': return JsonToken.ArrayEnd;
                case ',': return JsonToken.Comma;
                case ':': return JsonToken.Colon;
                case '"': return JsonToken.String;
                case '-': return JsonToken.Number;
            }
            if (c >= '0' && c <= '9')
                return JsonToken.Number;
            --index;
            if (Spells(chars, index, "false"))
            {
                index += 5;
                return JsonToken.False;
            }
            if (Spells(chars, index, "true"))
            {
                index += 4;
                return JsonToken.True;
            }
            if (Spells(chars, index, "null"))
            {
                index += 4;
                return JsonToken.Null;
            }
            return JsonToken.None;
        }

        internal static JsonToken PeekToken(char[] chars, int index) { return ReadToken(chars, ref index); }

        object ReadValue(char[] chars, ref int index, ref bool success, int depth)
        {
            switch (PeekToken(chars, index))
            {
                case JsonToken.String:
                    return ReadString(chars, ref index, ref success);
                case JsonToken.Number:
                    return ReadNumber(chars, ref index);
                case JsonToken.ObjectStart:
                    return ReadObject(chars, ref index, ref success, depth + 1);
                case JsonToken.ArrayStart:
                    return ReadArray(chars, ref index, ref success, depth + 1);
                case JsonToken.True:
                    ReadToken(chars, ref index);
                    return true;
                case JsonToken.False:
                    ReadToken(chars, ref index);
                    return false;
                case JsonToken.Null:
                    ReadToken(chars, ref index);
                    return null;
            }
            success = false;
            return null;
        }

        Hashtable ReadObject(char[] chars, ref int index, ref bool success, int depth)
        {
            if (depth > kMaximumDepth)
            {
                success = false;
                return null;
            }
            Hashtable table = new Hashtable();
            ReadToken(chars, ref index);
            while (true)
            {
                JsonToken token = PeekToken(chars, index);
                if (token == JsonToken.None)
                {
                    success = false;
                    return null;
                }
                // Commas only separate: leading, trailing and repeated ones are let through.
                if (token == JsonToken.Comma)
                {
                    ReadToken(chars, ref index);
                    continue;
                }
                if (token == JsonToken.ObjectEnd)
                {
                    ReadToken(chars, ref index);
                    return table;
                }
                string name = ReadString(chars, ref index, ref success);
                if (!success)
                    return null;
                if (ReadToken(chars, ref index) != JsonToken.Colon)
                {
                    success = false;
                    return null;
                }
                object value = ReadValue(chars, ref index, ref success, depth);
                if (!success)
                    return null;
                table[name] = value;
            }
        }

        ArrayList ReadArray(char[] chars, ref int index, ref bool success, int depth)
        {
            if (depth > kMaximumDepth)
            {
                success = false;
                return null;
            }
            ArrayList list = new ArrayList();
            ReadToken(chars, ref index);
            while (true)
            {
                JsonToken token = PeekToken(chars, index);
                if (token == JsonToken.None)
                {
                    success = false;
                    return null;
                }
                if (token == JsonToken.Comma)
                {
                    ReadToken(chars, ref index);
                    continue;
                }
                if (token == JsonToken.ArrayEnd)
                {
                    ReadToken(chars, ref index);
                    return list;
                }
                object value = ReadValue(chars, ref index, ref success, depth);
                if (!success)
                    return null;
                list.Add(value);
            }
        }

        static string ReadString(char[] chars, ref int index, ref bool success)
        {
            SkipWhitespace(chars, ref index);
            // Steps over the opening quote, whatever character stands there.
            ++index;
            int start = index;
            while (index < chars.Length && chars[index] != '"' && chars[index] != '\\')
                ++index;
            if (index < chars.Length && chars[index] == '"')
            {
                ++index;
                return new string(chars, start, index - 1 - start);
            }
            StringBuilder builder = new StringBuilder();
            builder.Append(chars, start, Math.Max(0, Math.Min(index, chars.Length) - start));
            while (index < chars.Length)
            {
                char c = chars[index++];
                if (c == '"')
                    return builder.ToString();
                if (c != '\\')
                {
                    builder.Append(c);
                    continue;
                }
                if (index == chars.Length)
                    break;
                c = chars[index++];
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
                        if (chars.Length - index < 4)
                        {
                            index = chars.Length;
                            break;
                        }
                        uint code;
                        if (!uint.TryParse(new string(chars, index, 4), kEscapeStyle, CultureInfo.InvariantCulture, out code))
                        {
                            success = false;
                            return "";
                        }
                        // Four digits name one UTF-16 unit: a surrogate half is kept as
                        // that unit, so an escaped pair joins into one character.
                        builder.Append((char)code);
                        index += 4;
                        break;
                    // Any other escaped character is dropped with its backslash.
                }
            }
            success = false;
            return null;
        }

        static int NumberEnd(char[] chars, int index)
        {
            int last = index;
            while (last < chars.Length && kNumberCharacters.IndexOf(chars[last]) >= 0)
                ++last;
            return last - 1;
        }

        object ReadNumber(char[] chars, ref int index)
        {
            SkipWhitespace(chars, ref index);
            int end = NumberEnd(chars, index);
            string text = new string(chars, index, end - index + 1);
            index = end + 1;
            if (text.IndexOf(kDecimalMarker, StringComparison.Ordinal) >= 0)
            {
                float f;
                if (float.TryParse(text, kNumberStyle, CultureInfo.InvariantCulture, out f))
                    return f;
                return text;
            }
            if (m_WideIntegers)
            {
                long l;
                if (long.TryParse(text, kNumberStyle, CultureInfo.InvariantCulture, out l))
                    return l;
                return text;
            }
            int i;
            if (int.TryParse(text, kNumberStyle, CultureInfo.InvariantCulture, out i))
                return i;
            return text;
        }

        public static bool IsNumber(object value)
        {
            if (value == null)
                return false;
            float f;
            return float.TryParse(value.ToString(), out f);
        }

        // ---- mapper

        public static object ConvertTo(Type type, object value, object target)
        {
            if (value == null)
                return null;
            if (type.IsAssignableFrom(value.GetType()))
                return value;
            Hashtable table = value as Hashtable;
            if (table != null)
            {
                if (target == null)
                    target = Activator.CreateInstance(type);
                foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static))
                {
                    if (table.ContainsKey(field.Name))
                        field.SetValue(target, ConvertTo(field.FieldType, table[field.Name], null));
                }
                return target;
            }
            IEnumerable sequence = value as IEnumerable;
            if (sequence != null)
            {
                if (target == null)
                    target = Activator.CreateInstance(type);
                IList list = target as IList;
                if (list == null)
                    return target;
                Type elementType = typeof(object);
                Type targetType = target.GetType();
                if (targetType.IsGenericType)
                {
                    Type[] arguments = targetType.GetGenericArguments();
                    if (arguments.Length != 1)
                        return null;
                    elementType = arguments[0];
                }
                foreach (object element in sequence)
                    list.Add(ConvertTo(elementType, element, null));
                return target;
            }
            return target;
        }

        // ---- writer

        public static string Encode(object value)
        {
            StringBuilder builder = new StringBuilder();
            return WriteValue(value, builder, 0) ? builder.ToString() : null;
        }

        // The writer follows objects' fields and properties, which may lead
        // back to themselves: past the depth limit the encoding fails.
        static bool WriteValue(object value, StringBuilder builder, int depth)
        {
            if (depth > kMaximumDepth)
                return false;
            if (value is string)
            {
                WriteString((string)value, builder);
                return true;
            }
            if (value is Hashtable)
                return WriteObject((Hashtable)value, builder, depth + 1);
            if (value is IEnumerable)
                return WriteArray((IEnumerable)value, builder, depth + 1);
            // JSON has no number for NaN or the infinities: they are written as null.
            if (value is float)
            {
                float single = (float)value;
                builder.Append(float.IsNaN(single) || float.IsInfinity(single)
                                   ? "null"
                                   : single.ToString("R", CultureInfo.InvariantCulture));
                return true;
            }
            if (value is int || value is long || value is uint)
            {
                builder.Append(Convert.ToInt64(value).ToString(CultureInfo.InvariantCulture));
                return true;
            }
            if (value is double)
            {
                double wide = (double)value;
                builder.Append(double.IsNaN(wide) || double.IsInfinity(wide)
                                   ? "null"
                                   : wide.ToString("R", CultureInfo.InvariantCulture));
                return true;
            }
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
            if (value is DateTime)
            {
                WriteString(((DateTime)value).ToString(kDateFormat, CultureInfo.InvariantCulture), builder);
                return true;
            }
            if (value is char)
            {
                builder.Append(((int)(char)value).ToString(CultureInfo.InvariantCulture));
                return true;
            }
            // The other numbers are numbers too, not objects of their members
            // (whose constants lead back to their own type past the depth
            // limit): integers in decimal, a decimal in plain notation.
            if (value is sbyte || value is byte || value is short || value is ushort)
            {
                builder.Append(Convert.ToInt64(value).ToString(CultureInfo.InvariantCulture));
                return true;
            }
            if (value is ulong)
            {
                builder.Append(((ulong)value).ToString(CultureInfo.InvariantCulture));
                return true;
            }
            if (value is decimal)
            {
                builder.Append(((decimal)value).ToString(CultureInfo.InvariantCulture));
                return true;
            }
            Hashtable members = new Hashtable();
            Type type = value.GetType();
            foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static))
            {
                if (!field.IsNotSerialized)
                    members[field.Name] = field.GetValue(value);
            }
            foreach (PropertyInfo property in type.GetProperties(BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static))
                members[property.Name] = property.GetValue(value, null);
            return WriteObject(members, builder, depth + 1);
        }

        static bool WriteObject(Hashtable table, StringBuilder builder, int depth)
        {
            builder.Append('{');
            bool first = true;
            foreach (DictionaryEntry entry in table)
            {
                if (!first)
                    builder.Append(',');
                first = false;
                WriteString(entry.Key.ToString(), builder);
                builder.Append(':');
                if (!WriteValue(entry.Value, builder, depth))
                    return false;
            }
            builder.Append('}');
            return true;
        }

        static bool WriteArray(IEnumerable sequence, StringBuilder builder, int depth)
        {
            builder.Append('[');
            IEnumerator enumerator = sequence.GetEnumerator();
            try
            {
                bool first = true;
                while (enumerator.MoveNext())
                {
                    if (!first)
                        builder.Append(',');
                    first = false;
                    if (!WriteValue(enumerator.Current, builder, depth))
                        return false;
                }
            }
            finally
            {
                IDisposable disposable = enumerator as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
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
}
