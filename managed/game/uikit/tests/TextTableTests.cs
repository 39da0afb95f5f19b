// The text bytes reader (lines, key=value files, CSV records, with CR LF
// files and their multi-line cells) and the text table over handwritten CSV
// and key=value assets: columns, variants, short rows, unknown keys and
// languages, a repeated row, the one broadcast, a refused stored name, and
// the game's table against the resource named after the language.
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class TextBytesReaderTests
    {
        static byte[] Bytes(string text) { return Encoding.UTF8.GetBytes(text); }

        static string[] Lines(TextBytesReader r, bool skipEmpty)
        {
            var lines = new List<string>();
            for (string s = r.ReadLine(skipEmpty); s != null; s = r.ReadLine(skipEmpty))
                lines.Add(s);
            return lines.ToArray();
        }

        [Test]
        public void LinesSkipEmptyOnesOnlyWhenAsked()
        {
            CollectionAssert.AreEqual(new[] { "a", "b" }, Lines(new TextBytesReader(Bytes("a\r\nb")), true));
            CollectionAssert.AreEqual(new[] { "a", "", "b" }, Lines(new TextBytesReader(Bytes("a\r\nb")), false));
        }

        [Test]
        public void AnEmptyBufferReadsNothing()
        {
            var r = new TextBytesReader(new byte[0]);
            Assert.IsFalse(r.CanRead());
            Assert.IsNull(r.ReadLine());
            Assert.IsNull(r.ReadCsvRecord());
            Assert.IsNull(new TextBytesReader((byte[])null).ReadLine());
        }

        [Test]
        public void AFileIsReadWholeAndAMissingOneGivesNoReader()
        {
            string path = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "qorta-reader-" + System.Guid.NewGuid().ToString("N"));
            System.IO.File.WriteAllBytes(path, Bytes("one\ntwo"));
            try
            {
                CollectionAssert.AreEqual(new[] { "one", "two" }, Lines(TextBytesReader.OpenFile(path), true));
            }
            finally
            {
                System.IO.File.Delete(path);
            }
            Assert.IsNull(TextBytesReader.OpenFile(path));
            Assert.IsNull(TextBytesReader.OpenFile(""));
        }

        [Test]
        public void KeyValueLinesAreTrimmedAndSkipEmptyPartsAndComments()
        {
            var r = new TextBytesReader(Bytes("Title  =  Hello world \n=no key\nnovalue=\n// a = comment\nTwo=a\\nb\nTitle2=x"));
            Dictionary<string, string> map = r.ReadKeyValueLines();
            Assert.AreEqual(3, map.Count);
            Assert.AreEqual("Hello world", map["Title"]);
            Assert.AreEqual("a\nb", map["Two"]);
            Assert.AreEqual("x", map["Title2"]);
        }

        // Each text is one CSV file; the records it gives, cells joined by '|'.
        [TestCase("Hello,\"a, b\",end", new[] { "Hello|a, b|end" })]
        [TestCase("\"say \"\"hi\"\"\",x", new[] { "say \"hi\"|x" })]
        [TestCase("key,\"first\nsecond\"\nnext,row", new[] { "key|first\nsecond", "next|row" })]
        [TestCase("key,\"first\r\nsecond\"\r\nnext,row", new[] { "key|first\nsecond", "next|row" })]
        [TestCase("key,\"one\r\n\r\nthree\"", new[] { "key|one\n\nthree" })]
        [TestCase("a,b,\n\nc", new[] { "a|b", "c" })]
        [TestCase("key,\"\nsecond\",x\nnext,row", new[] { "key|\nsecond|x", "next|row" })]
        [TestCase("line\\nbreak,x", new[] { "line\nbreak|x" })]
        [TestCase("\uFEFFKEY,English", new[] { "\uFEFFKEY|English" })]
        public void CsvRecords(string text, string[] records)
        {
            var r = new TextBytesReader(Bytes(text));
            var got = new List<string>();
            for (BetterList<string> cells = r.ReadCsvRecord(); cells != null; cells = r.ReadCsvRecord())
                got.Add(string.Join("|", cells.ToArray()));
            CollectionAssert.AreEqual(records, got);
        }

        // A quoted cell over many lines, with quotes, commas and empty lines in
        // it, comes back whole, and the record goes on after it.
        [Test]
        public void ACellOverManyLinesComesBackWhole()
        {
            var cell = new System.Text.StringBuilder();
            for (int i = 0; i < 20000; ++i)
                cell.Append(i % 7 == 0 ? "" : i % 5 == 0 ? "a \"quote\", " + i : "line " + i).Append(i + 1 < 20000 ? "\n" : "");
            string text = cell.ToString();
            var r = new TextBytesReader(Bytes("key,\"" + text.Replace("\"", "\"\"") + "\",end\nnext,row"));
            BetterList<string> first = r.ReadCsvRecord();
            Assert.AreEqual(3, first.count);
            Assert.AreEqual("key", first[0]);
            Assert.AreEqual(text, first[1]);
            Assert.AreEqual("end", first[2]);
            Assert.AreEqual("next|row", string.Join("|", r.ReadCsvRecord().ToArray()));
        }
    }

    // A UI root whose children count what the table broadcasts.
    public class LanguageEar : MonoBehaviour
    {
        public int heard;
        void OnLanguageChanged() { ++heard; }
    }

    // The game's table as the test's CSV text, under a UI root that hears
    // the table's broadcasts; no stored language before, none after.
    public abstract class TableFixture : KitObjects
    {
        protected Transform root;
        protected abstract string Csv { get; }

        [SetUp]
        public void FreshTable()
        {
            PlayerPrefs.DeleteKey(UiLiterals.LanguageKey);
            TextTable.Reset();
            TextAsset table = TestEngine.AddTextResource("tables/game", Encoding.UTF8.GetBytes(Csv));
            TextTable.gameTableAsset = () => table;
            root = Add<UIScreenRoot>("Root").transform;
        }

        [TearDown]
        public void ForgetTable()
        {
            TextTable.gameTableAsset = VariantSettingsTable.ActiveTextTable;
            TextTable.Reset();
            PlayerPrefs.DeleteKey(UiLiterals.LanguageKey);
            TestEngine.ClearResources();
        }
    }

    [TestFixture]
    public class TextTableTests : TableFixture
    {
        // BOM, CR LF, a quoted comma, doubled quotes, a multi-line cell, a
        // short row, a repeated key and a variant row.
        protected override string Csv { get { return Table; } }

        const string Table = "\uFEFFKEY,English,Russian\r\n" +
                           "Hello,Hello,Privet\r\n" +
                           "Quote,\"Say \"\"hi\"\", friend\",\"Skazhi\r\nprivet\"\r\n" +
                           "Short,Only English\r\n" +
                           "Hello,Second,Vtoroy\r\n" +
                           "Title,Plain title,Prostoy\r\n" +
                           "Title_Mobile,Phone title,Telefon\r\n" +
                           "Menu,Menu,Menyu\r\n" +
                           "Menu_Mobile,Phone menu\r\n";

        LanguageEar ear;

        [SetUp]
        public void AddEar() { ear = Add<LanguageEar>("Ear", root); }

        [Test]
        public void TheSecondColumnGivesEveryRowsSecondText()
        {
            TextTable.CurrentLanguage = "Russian";
            CollectionAssert.AreEqual(new[] { "English", "Russian" }, TextTable.KnownLanguages);
            Assert.AreEqual("Privet", TextTable.TextLookupByKey("Hello"));
            Assert.AreEqual("Skazhi\nprivet", TextTable.TextLookupByKey("Quote"));
            Assert.AreEqual("Russian", PlayerPrefs.GetStringOrEmpty(UiLiterals.LanguageKey));
            TextTable.CurrentLanguage = "English";
            Assert.AreEqual("Say \"hi\", friend", TextTable.TextLookupByKey("Quote"));
        }

        [TestCase("English", "Title", "Phone title")]
        [TestCase("Russian", "Short", "Short")]
        [TestCase("English", "Short", "Only English")]
        [TestCase("Russian", "Menu", "Menyu")]
        [TestCase("English", "Menu", "Phone menu")]
        [TestCase("English", "Nowhere", "Nowhere")]
        public void VariantsShortRowsAndUnknownKeys(string language, string key, string text)
        {
            TextTable.CurrentLanguage = language;
            Assert.AreEqual(text, TextTable.TextLookupByKey(key));
        }

        [Test]
        public void AnUnknownKeyDoesNotExist()
        {
            Assert.IsTrue(TextTable.TextKeyExists("Title"));
            Assert.IsTrue(TextTable.TextKeyExists("Menu"));
            Assert.IsFalse(TextTable.TextKeyExists("Nowhere"));
        }

        [Test]
        public void ARepeatedKeyLogsAndKeepsTheFirstRow()
        {
            NativeCalls.StartLogCapture();
            TextTable.CurrentLanguage = "English";
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains(UiLiterals.DuplicateRowStart + "Hello", log);
            Assert.AreEqual("Hello", TextTable.TextLookupByKey("Hello"));
        }

        [Test]
        public void AnUnknownLanguageEmptiesTheTables()
        {
            TextTable.CurrentLanguage = "English";
            TextTable.CurrentLanguage = "Klingon";
            Assert.AreEqual("Hello", TextTable.TextLookupByKey("Hello"));
            Assert.AreEqual("Title", TextTable.TextLookupByKey("Title"));
            Assert.AreEqual(0, TextTable.LanguageTable.Count);
        }

        [Test]
        public void EachChangeBroadcastsOnceAndTheSameNameNotAtAll()
        {
            TextTable.CurrentLanguage = "English";
            Assert.AreEqual(1, ear.heard);
            TextTable.CurrentLanguage = "English";
            Assert.AreEqual(1, ear.heard);
            TextTable.CurrentLanguage = "Russian";
            Assert.AreEqual(2, ear.heard);
        }

        [Test]
        public void TheStoredLanguageIsChosenOnFirstUse()
        {
            PlayerPrefs.SetStringOrThrow(UiLiterals.LanguageKey, "Russian");
            Assert.AreEqual("Privet", TextTable.TextLookupByKey("Hello"));
            Assert.AreEqual("Russian", TextTable.CurrentLanguage);
        }

        // Without the game's table, a key=value resource named as the language.
        [Test]
        public void WithoutTheGamesTableTheLanguageResourceIsRead()
        {
            TextTable.gameTableAsset = () => null;
            TextAsset english = TestEngine.AddTextResource("English", Encoding.UTF8.GetBytes("Hello = Hi there\n"));
            english.name = "English";
            Assert.AreEqual("Hi there", TextTable.TextLookupByKey("Hello"));
            CollectionAssert.AreEqual(new[] { "English" }, TextTable.KnownLanguages);
        }

        [Test]
        public void TheGamesTableComesBeforeTheLanguageResource()
        {
            TestEngine.AddTextResource("English", Encoding.UTF8.GetBytes("Hello = Hi there\n")).name = "English";
            Assert.AreEqual("Hello", TextTable.TextLookupByKey("Hello"));
            CollectionAssert.AreEqual(new[] { "English", "Russian" }, TextTable.KnownLanguages);
        }

        // A stored name that is no plain language name never becomes a path;
        // the warning does not repeat it.
        [TestCase("../secrets/keys")]
        [TestCase("1English")]
        [TestCase("English/../../x")]
        [TestCase("AVeryLongLanguageNameThatGoesOnAndOn")]
        public void AStoredNameThatIsNoPlainNameIsRefused(string name)
        {
            TextTable.gameTableAsset = () => null;
            TestEngine.AddTextResource(name, Encoding.UTF8.GetBytes("Hello = Leaked\n")).name = name;
            PlayerPrefs.SetStringOrThrow(UiLiterals.LanguageKey, name);
            NativeCalls.StartLogCapture();
            string text = TextTable.TextLookupByKey("Hello");
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual("Hello", text);
            StringAssert.Contains(UiLiterals.LanguageNameRefused, log);
            StringAssert.DoesNotContain(name, log);
        }

        [TestCase("English", true)]
        [TestCase("Brazilian Portuguese", true)]
        [TestCase("Serbo-Croatian_Latin", true)]
        [TestCase("", false)]
        [TestCase("C:\\lang", false)]
        public void PlainLanguageNames(string name, bool accepted)
        {
            Assert.AreEqual(accepted, TextTable.IsAcceptableLanguageName(name));
        }
    }
}
