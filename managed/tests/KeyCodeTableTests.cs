// The KeyCode members against the input manager's key-name table: a member
// for every code the table names and none for the others, each named by the
// table's words (a printable character or a keypad key by what it is).
using System;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class KeyCodeTableTests
    {
        // Table names that are the character itself, by what the character is.
        static readonly Dictionary<char, string> kCharacterWords = new Dictionary<char, string>
        {
            {'!', "ExclamationMark"}, {'"', "QuotationMark"}, {'#', "NumberSign"}, {'$', "DollarSign"},
            {'&', "Ampersand"}, {'\'', "Apostrophe"}, {'(', "LeftParenthesis"}, {')', "RightParenthesis"},
            {'*', "Asterisk"}, {'+', "PlusSign"}, {',', "Comma"}, {'-', "HyphenMinus"}, {'.', "FullStop"},
            {'/', "Solidus"}, {':', "Colon"}, {';', "Semicolon"}, {'<', "LessThanSign"}, {'=', "EqualsSign"},
            {'>', "GreaterThanSign"}, {'?', "QuestionMark"}, {'@', "CommercialAt"}, {'[', "LeftSquareBracket"},
            {'\\', "ReverseSolidus"}, {']', "RightSquareBracket"}, {'^', "CircumflexAccent"}, {'_', "LowLine"},
            {'`', "GraveAccent"},
        };

        static string CharacterWord(char c)
        {
            if (c >= '0' && c <= '9')
                return "Digit" + c;
            if (c >= 'a' && c <= 'z')
                return char.ToUpperInvariant(c).ToString();
            return kCharacterWords[c];
        }

        // "page up" -> PageUp, "joystick 3 button 4" -> Joystick3Button4,
        // "[0]" -> KeypadDigit0, "!" -> ExclamationMark.
        static string MemberNameFor(string tableName)
        {
            if (tableName.Length == 1)
                return CharacterWord(tableName[0]);
            if (tableName.Length == 3 && tableName[0] == '[' && tableName[2] == ']')
                return "Keypad" + CharacterWord(tableName[1]);
            var name = new StringBuilder();
            foreach (string word in tableName.Split(' '))
            {
                Assert.IsTrue(word.Length > 0, "a table name of words: '" + tableName + "'");
                name.Append(char.ToUpperInvariant(word[0])).Append(word, 1, word.Length - 1);
            }
            return name.ToString();
        }

        [Test]
        public void EveryNamedCodeIsAMemberNamedByTheTableAndNoOtherIs()
        {
            int named = 0;
            for (int code = -1; code <= 600; ++code)
            {
                string tableName = TestEngine.NameForKeyCode(code);
                if (code == 0)
                {
                    Assert.AreEqual("", tableName);
                    Assert.AreEqual("None", ((KeyCode)0).ToString(), "code 0 is no key");
                    continue;
                }
                if (tableName.Length == 0)
                {
                    Assert.IsFalse(Enum.IsDefined(typeof(KeyCode), code), "code " + code + " has no table name, so no member");
                    continue;
                }
                ++named;
                Assert.IsTrue(Enum.IsDefined(typeof(KeyCode), code), "no member for code " + code + " '" + tableName + "'");
                Assert.AreEqual(MemberNameFor(tableName), ((KeyCode)code).ToString(), "code " + code + " '" + tableName + "'");
            }
            Assert.AreEqual(Enum.GetValues(typeof(KeyCode)).Length - 1, named, "one member a named code, besides None");
        }

        [Test]
        public void EveryMemberIsFoundByItsTableName()
        {
            var seen = new HashSet<string>();
            foreach (KeyCode key in Enum.GetValues(typeof(KeyCode)))
            {
                Assert.IsTrue(seen.Add(key.ToString()), "two members share the code of " + key);
                if (key == KeyCode.None)
                    continue;
                string tableName = TestEngine.NameForKeyCode((int)key);
                Assert.AreNotEqual("", tableName, key + " is a code the table does not name");
                Assert.AreEqual((int)key, TestEngine.KeyCodeForName(tableName), key + " '" + tableName + "'");
                Assert.AreEqual(key, (KeyCode)Enum.Parse(typeof(KeyCode), MemberNameFor(tableName)));
            }
            Assert.AreEqual(0, TestEngine.KeyCodeForName("up arrow"), "a name the table does not hold");
        }

        [Test]
        public void AKeyHeldByItsCodeReadsAsHeldByItsTableName()
        {
            KeyCode[] keys = { KeyCode.Up, KeyCode.LeftSuper, KeyCode.PrintScreen, KeyCode.World95, KeyCode.Undo,
                               KeyCode.KeypadDigit0, KeyCode.Equals, KeyCode.EqualsSign, KeyCode.Joystick11Button19 };
            try
            {
                foreach (KeyCode key in keys)
                {
                    TestEngine.SetKeyState((int)key, true);
                    string tableName = TestEngine.NameForKeyCode((int)key);
                    Assert.IsTrue(Input.KeyHeldByName(tableName) && Input.KeyHeldByCode((int)key), key + " '" + tableName + "'");
                    TestEngine.SetKeyState((int)key, false);
                    TestEngine.NewInputFrame();
                    Assert.IsFalse(Input.KeyHeldByName(tableName), key + " released");
                }
            }
            finally
            {
                foreach (KeyCode key in keys)
                    TestEngine.SetKeyState((int)key, false);
                TestEngine.NewInputFrame();
            }
        }
    }
}
