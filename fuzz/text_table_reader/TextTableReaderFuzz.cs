// Managed side of the text table target: the input is a text asset's bytes.
// The reader reads it as lines (with and without empty ones), as key=value
// lines and as CSV records, and the table takes the records as its rows;
// nothing may throw, every pass must end, and no record may hold more cells
// than the text has commas and lines. Any exception escapes to the native
// side, which aborts.
using System;
using System.Collections.Generic;
using System.Text;

namespace Fuzz
{
    public static class TextTableReaderFuzz
    {
        static List<byte[]> s_Seeds = new List<byte[]>();

        public static int Prepare() { return 1; }

        public static int Read(byte[] bytes)
        {
            int limit = bytes.Length + 2;
            foreach (bool skip in new[] { true, false })
            {
                var lines = new TextBytesReader(bytes);
                int count = 0;
                while (lines.ReadLine(skip) != null)
                    if (++count > limit)
                        throw new InvalidOperationException("the line reader does not end");
            }
            new TextBytesReader(bytes).ReadKeyValueLines();

            var table = new Dictionary<string, string[]>();
            TextTable.LanguageTable = table;
            var records = new TextBytesReader(bytes);
            int read = 0;
            for (BetterList<string> cells = records.ReadCsvRecord(); cells != null; cells = records.ReadCsvRecord())
            {
                if (++read > limit)
                    throw new InvalidOperationException("the record reader does not end");
                if (cells.count > limit)
                    throw new InvalidOperationException("a record holds more cells than the text could");
                for (int i = 0; i < cells.count; ++i)
                    if (cells[i] == null)
                        throw new InvalidOperationException("a record holds no text for a cell");
                if (!table.ContainsKey(cells.count > 0 ? cells[0] : ""))
                    TextTable.AddTableRow(cells);
            }
            TextTable.LanguageTable = null;
            TextTable.Reset();
            return 0;
        }

        public static int SeedCount()
        {
            if (s_Seeds.Count == 0)
                MakeSeeds();
            return s_Seeds.Count;
        }

        public static byte[] Seed(int index) { return s_Seeds[index]; }

        static void MakeSeeds()
        {
            string[] texts = {
                "a\r\nb", "\uFEFFKEY,English,Russian\r\nHello,Hello,Privet\r\n", "key,\"first\r\nsecond\"\r\nnext,row",
                "Hello,\"a, b\",end", "\"say \"\"hi\"\"\",x", "a,b,\n\nc", "line\\nbreak,x", "key,\"open",
                "x,\"closed\"y,z", "Title = Hello \n// comment\n=nokey\nnovalue=\n", "", "\"", "\"\"\"", ",,,\r\r\n\n",
            };
            foreach (string text in texts)
                s_Seeds.Add(Encoding.UTF8.GetBytes(text));
        }
    }
}
