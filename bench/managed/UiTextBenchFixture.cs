// The managed side of the text benchmark: a kit text entry holding a long
// text with the caret at its start (each key inserts one letter there and
// filters the rest after it again), and CSV texts whose first record holds one
// quoted cell over many lines, in two sizes each.
using System.Text;
using QortaEngine;

namespace UiTextBench
{
    // The caret placed without the focus and keyboard machinery.
    public class BenchEntry : UITextEntry
    {
        public void PlaceCaret(int at) { selStart = selEnd = at; }
    }

    public static class Fixture
    {
        static BenchEntry[] s_Entries;
        static byte[][] s_Csv;
        static int[] s_CellLines;

        static string Letters(int count)
        {
            var text = new StringBuilder(count);
            for (int i = 0; i < count; ++i)
                text.Append((char)('a' + i % 26));
            return text.ToString();
        }

        static byte[] CsvWithCell(int lines)
        {
            var text = new StringBuilder("key,\"");
            for (int i = 0; i < lines; ++i)
                text.Append("line ").Append(i).Append(i + 1 < lines ? "\n" : "\",end\n");
            text.Append("next,row\n");
            return Encoding.UTF8.GetBytes(text.ToString());
        }

        // Entries of the two lengths (letters and digits only, so that the
        // rule reads every character) and CSV texts of the two cell sizes.
        public static int Prepare(int shortLength)
        {
            int[] lengths = { shortLength, shortLength * 10 };
            s_Entries = new BenchEntry[2];
            for (int n = 0; n < 2; ++n)
            {
                BenchEntry entry = new GameObject("Entry").AddComponent<BenchEntry>();
                entry.charRule = CharRule.LettersDigits;
                entry.value = Letters(lengths[n]);
                s_Entries[n] = entry;
            }
            s_CellLines = new[] { shortLength / 2, shortLength * 5 };
            s_Csv = new[] { CsvWithCell(s_CellLines[0]), CsvWithCell(s_CellLines[1]) };
            return s_Entries[1].value.Length == lengths[1] && Csv(1) == 1 ? 1 : 0;
        }

        // One key at the start of entry n's text.
        public static int Key(int n)
        {
            BenchEntry entry = s_Entries[n];
            entry.PlaceCaret(0);
            entry.InsertText("x");
            return entry.value.Length;
        }

        public static int Length(int n) { return s_Entries[n].value.Length; }

        // Before each timed call, outside its time: the garbage the other
        // sides left is collected, so that no side pays for another's.
        public static int Settle(int unused)
        {
            System.GC.Collect();
            System.GC.WaitForPendingFinalizers();
            return 0;
        }

        public static int CellLines(int n) { return s_CellLines[n]; }

        // Reads CSV text n: 1 when its first record holds the whole cell.
        public static int Csv(int n)
        {
            var reader = new TextBytesReader(s_Csv[n]);
            BetterList<string> cells = reader.ReadCsvRecord();
            return cells != null && cells.count == 3 && cells[2] == "end" ? 1 : 0;
        }
    }
}
