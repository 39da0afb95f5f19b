// Key events from key-combination texts, and events as values: hash,
// equality and text.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class EventKeyStringTests
    {
        [Test]
        public void KeyStringsSetModifiersKeyCodeAndCharacter()
        {
            object[][] cases = {
                // key, modifiers, key code, character
                new object[] { "^a", 2, 97, '\0' },
                new object[] { "^A", 2, 97, '\0' },
                new object[] { "a", 0, 97, 'a' },
                new object[] { "#up", 1 | 64, 273, '\0' },
                new object[] { "#&%^f5", 15 | 64, 286, '\0' },
                new object[] { "return", 0, 13, '\n' },
                new object[] { "space", 0, 32, ' ' },
                new object[] { "[5]", 0, 261, '5' },
                new object[] { "page down", 64, 281, '\0' },
                new object[] { "escape", 0, 27, '\0' },
                new object[] { "printscreen", 0, 316, '\0' },
            };
            foreach (object[] c in cases)
            {
                Event e = Event.FromKeyString((string)c[0]);
                Assert.AreEqual(GUIEventKind.KeyPress, e.rawType, (string)c[0]);
                Assert.AreEqual((int)c[1], e.modifiers, (string)c[0]);
                Assert.AreEqual((int)c[2], e.keyCode, (string)c[0]);
                Assert.AreEqual((char)c[3], e.character, (string)c[0]);
            }
            Event empty = Event.FromKeyString(null);
            Assert.AreEqual(GUIEventKind.KeyPress, empty.rawType);
            Assert.AreEqual(0, empty.keyCode);
            Assert.AreEqual(0, empty.modifiers);
        }

        [Test]
        public void AKeyStringThatNamesNoKeyIsLoggedWithKeyCodeZero()
        {
            var logged = new List<string>();
            Application.RegisterLogCallback((message, stack, type) => logged.Add(message));
            try
            {
                foreach (string key in new[] { "xyz", "^", "$a", "12" })
                {
                    logged.Clear();
                    Event e = Event.FromKeyString(key);
                    Assert.AreEqual(0, e.keyCode, key);
                    Assert.AreEqual(1, logged.Count, key);
                }
                Assert.AreEqual(2, Event.FromKeyString("^").modifiers);
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
        }

        [Test]
        public void EventsCompareAndHashByKindKeyAndPosition()
        {
            Event a = Event.FromKeyString("^a"), b = Event.FromKeyString("^a");
            b.character = 'z';
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            Assert.AreEqual((97 * 37) | 2, a.GetHashCode());
            Assert.IsFalse(a.Equals(Event.FromKeyString("a")));
            Assert.IsFalse(a.Equals(null));
            Assert.IsFalse(a.Equals("^a"));
            Event repaint = new Event(), other = new Event();
            repaint.type = GUIEventKind.Paint;
            other.type = GUIEventKind.Paint;
            Assert.IsFalse(repaint.Equals(other));
            Assert.IsTrue(repaint.Equals(repaint));
            Event down = new Event { mousePosition = new Vector2(3, 4) }, again = new Event { mousePosition = new Vector2(3, 4) };
            down.type = GUIEventKind.PointerDown;
            again.type = GUIEventKind.PointerDown;
            Assert.IsTrue(down.Equals(again));
            Assert.AreEqual(new Vector2(3, 4).GetHashCode() * 37, down.GetHashCode());
        }

        [Test]
        public void TextNamesTheKindKeyAndCharacter()
        {
            Event brace = Event.FromKeyString("a");
            brace.character = '{';
            StringAssert.Contains("{", brace.ToString());
            StringAssert.Contains("KeyPress", brace.ToString());
            StringAssert.EndsWith("KeyCode:Up", Event.FromKeyString("#up").ToString());
            Event repaint = new Event();
            repaint.type = GUIEventKind.Paint;
            Assert.AreEqual("Paint", repaint.ToString());
            Event command = new Event { commandName = "Copy" };
            command.type = GUIEventKind.CommandRun;
            StringAssert.Contains("\"Copy\"", command.ToString());
        }
    }
}
