// Re-indents compact JSON text for reading: a line break after every opening
// bracket and comma and before every closing one, outside strings only.
using System;
using System.Text;

namespace QorExtensions
{
    public static class JsonFormatter
    {
        const string kIndent = "    ";
        const string kAfterColon = " ";
        // Text nested deeper than the readers accept keeps this indent, so a
        // run of brackets cannot grow the output with the square of its length.
        const int kMaximumIndent = JsonCodec.kMaximumDepth;

        // Null when there is no text (the writer's answer for a value it could not encode).
        public static string PrettyPrint(string text)
        {
            if (text == null)
                return null;
            StringBuilder builder = new StringBuilder(text.Length * 2);
            int level = 0;
            bool inString = false;
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                switch (c)
                {
                    case '{':
                    case '[':
                        builder.Append(c);
                        if (!inString)
                        {
                            builder.AppendLine();
                            AppendIndent(Math.Min(++level, kMaximumIndent), builder);
                        }
                        break;
                    case '}':
                    case ']':
                        if (!inString)
                        {
                            builder.AppendLine();
                            AppendIndent(Math.Min(--level, kMaximumIndent), builder);
                        }
                        builder.Append(c);
                        break;
                    case '"':
                        builder.Append(c);
                        // A quote after an odd run of backslashes is escaped.
                        int backslashes = 0;
                        for (int j = i - 1; j >= 0 && text[j] == '\\'; --j)
                            ++backslashes;
                        if (backslashes % 2 == 0)
                            inString = !inString;
                        break;
                    case ',':
                        builder.Append(c);
                        if (!inString)
                        {
                            builder.AppendLine();
                            AppendIndent(Math.Min(level, kMaximumIndent), builder);
                        }
                        break;
                    case ':':
                        builder.Append(c);
                        if (!inString)
                            builder.Append(kAfterColon);
                        break;
                    default:
                        builder.Append(c);
                        break;
                }
            }
            return builder.ToString();
        }

        public static void AppendIndent(int count, StringBuilder builder)
        {
            for (int i = 0; i < count; ++i)
                builder.Append(kIndent);
        }
    }
}
