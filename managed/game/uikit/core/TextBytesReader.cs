// Reads the bytes of a text asset or file as text: single lines, a whole
// key=value file, or one comma-separated record at a time. Line breaks and
// control bytes are found on the bytes, before UTF-8 decoding; a byte-order
// mark is not removed and becomes the first character of the first line.
using System.Collections.Generic;
using System.IO;
using System.Text;
using QortaEngine;

public class TextBytesReader
{
    public byte[] bytes;
    public int position;

    // Every record shares these cells: a caller copies what it keeps before
    // it reads the next record.
    public static BetterList<string> recordCells = new BetterList<string>();

    const byte LineFeed = 10;
    const byte CarriageReturn = 13;
    const byte FirstPrintable = 32;
    const char Separator = '=';
    const char Comma = ',';
    const char Quote = '"';
    const string DoubledQuote = "\"\"";
    const string SingleQuote = "\"";

    public TextBytesReader(byte[] bytes)
    {
        this.bytes = bytes;
        position = 0;
    }

    public TextBytesReader(TextAsset asset)
    {
        bytes = asset != null ? asset.bytes : null;
        position = 0;
    }

    public static TextBytesReader OpenFile(string path)
    {
        FileStream stream;
        try
        {
            stream = File.OpenRead(path);
        }
        catch (IOException) { return null; }
        catch (System.UnauthorizedAccessException) { return null; }
        catch (System.ArgumentException) { return null; }
        catch (System.NotSupportedException) { return null; }
        if (stream == null)
            return null;
        using (stream)
        {
            stream.Seek(0, SeekOrigin.End);
            int length = (int)stream.Position;
            byte[] all = new byte[length];
            stream.Seek(0, SeekOrigin.Begin);
            int read = 0;
            while (read < length)
            {
                int got = stream.Read(all, read, length - read);
                if (got <= 0)
                    break;
                read += got;
            }
            return new TextBytesReader(all);
        }
    }

    public bool CanRead() { return bytes != null && position < bytes.Length; }

    public static string DecodeUtf8(byte[] buffer, int start, int count)
    {
        return Encoding.UTF8.GetString(buffer, start, count);
    }

    public string ReadLine() { return ReadLine(true); }

    public string ReadLine(bool skipEmpty)
    {
        if (bytes == null)
            return null;
        int length = bytes.Length;
        if (skipEmpty)
            while (position < length && bytes[position] < FirstPrintable)
                ++position;
        if (position >= length)
        {
            position = length;
            return null;
        }
        int end = position;
        while (end < length && bytes[end] != LineFeed && bytes[end] != CarriageReturn)
            ++end;
        string line = DecodeUtf8(bytes, position, end - position);
        position = end + 1;
        return line;
    }

    // A key that occurs twice keeps the later line's value.
    public Dictionary<string, string> ReadKeyValueLines()
    {
        var map = new Dictionary<string, string>();
        char[] separator = { Separator };
        while (CanRead())
        {
            string line = ReadLine();
            if (line == null)
                break;
            if (line.StartsWith(UiLiterals.CommentMarker, System.StringComparison.Ordinal))
                continue;
            string[] parts = line.Split(separator, 2, System.StringSplitOptions.RemoveEmptyEntries);
            if (parts.Length != 2)
                continue;
            string key = parts[0].Trim();
            string value = parts[1].Trim().Replace(UiLiterals.LineBreakEscape, UiLiterals.LineBreak);
            map[key] = value;
        }
        return map;
    }

    public BetterList<string> ReadCsvRecord()
    {
        recordCells.Clear();
        string line = "";
        bool inQuotes = false;
        int cellStart = 0;
        // A quoted cell that spans lines: its text up to the current line,
        // built once; the scan goes on with the next line alone.
        System.Text.StringBuilder openCell = null;
        while (CanRead())
        {
            if (!inQuotes)
            {
                line = ReadLine(true);
                if (line == null)
                    return null;
                line = line.Replace(UiLiterals.LineBreakEscape, UiLiterals.LineBreak);
                cellStart = 0;
            }
            else
            {
                // A carriage return and line feed end the line once: the feed
                // is no empty line of the open cell.
                SkipFeedAfterReturn();
                string next = ReadLine(false);
                if (next == null)
                    return null;
                if (openCell == null)
                    openCell = new System.Text.StringBuilder();
                openCell.Append(line, cellStart, line.Length - cellStart).Append(UiLiterals.LineBreak);
                line = next.Replace(UiLiterals.LineBreakEscape, UiLiterals.LineBreak);
                cellStart = 0;
            }
            int length = line.Length;
            for (int i = cellStart; i < length; ++i)
            {
                char ch = line[i];
                if (ch == Comma)
                {
                    if (!inQuotes)
                    {
                        recordCells.Add(line.Substring(cellStart, i - cellStart));
                        cellStart = i + 1;
                    }
                }
                else if (ch == Quote)
                {
                    if (!inQuotes)
                    {
                        cellStart = i + 1;
                        inQuotes = true;
                    }
                    else if (i + 1 == length)
                    {
                        recordCells.Add(Unquote(QuotedCell(openCell, line, cellStart, i)));
                        return recordCells;
                    }
                    else if (line[i + 1] == Quote)
                    {
                        ++i;
                    }
                    else
                    {
                        recordCells.Add(Unquote(QuotedCell(openCell, line, cellStart, i)));
                        openCell = null;
                        inQuotes = false;
                        if (line[i + 1] == Comma)
                        {
                            ++i;
                            cellStart = i + 1;
                        }
                    }
                }
            }
            // A quoted cell still open goes on on the next line, also when its
            // quote was the line's last character.
            if (inQuotes)
                continue;
            if (cellStart < length)
                recordCells.Add(line.Substring(cellStart));
            return recordCells;
        }
        return null;
    }

    // The quoted cell's text: what earlier lines held of it, then this line's part.
    static string QuotedCell(System.Text.StringBuilder openCell, string line, int start, int end)
    {
        if (openCell == null)
            return line.Substring(start, end - start);
        return openCell.Append(line, start, end - start).ToString();
    }

    void SkipFeedAfterReturn()
    {
        if (position > 0 && position < bytes.Length && bytes[position - 1] == CarriageReturn && bytes[position] == LineFeed)
            ++position;
    }

    static string Unquote(string cell) { return cell.Replace(DoubledQuote, SingleQuote); }
}
