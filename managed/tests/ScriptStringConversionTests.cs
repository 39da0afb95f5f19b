// Managed strings on their way into the engine: a surrogate without its
// partner (an emoji cut in half by Substring) becomes U+FFFD and the rest of
// the text is kept, wherever the text goes.
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ScriptStringConversionTests
    {
        static readonly string LongAccented = new string('\u00e9', 300);

        static readonly object[][] Cases = {
            new object[] { "score 12 \uD83C", "score 12 \uFFFD" },
            new object[] { "\uDF89 won", "\uFFFD won" },
            new object[] { "a\uD83C\uDF89b", "a\uD83C\uDF89b" },
            new object[] { "\uD83C\uD83C\uDF89", "\uFFFD\uD83C\uDF89" },
            new object[] { "x\uDC00\uD800y", "x\uFFFD\uFFFDy" },
            new object[] { LongAccented + "\uD800", LongAccented + "\uFFFD" },
            new object[] { "\u00e9\u20ac", "\u00e9\u20ac" },
        };

        [Test]
        public void BrokenCharactersBecomeReplacementsAndTheRestIsKept()
        {
            GameObject holder = new GameObject("label");
            try
            {
                TextMesh text = holder.AddComponent<TextMesh>();
                foreach (object[] c in Cases)
                {
                    string given = (string)c[0], kept = (string)c[1];
                    text.text = given;
                    Assert.AreEqual(kept, text.text, "TextMesh.text of " + Escaped(given));
                    holder.name = given;
                    Assert.AreEqual(kept, holder.name, "GameObject.name of " + Escaped(given));
                }
                // As before, a NUL past the ASCII fast path ends the text.
                text.text = "\u00e9\0tail";
                Assert.AreEqual("\u00e9", text.text);
            }
            finally
            {
                Object.DestroyImmediateDefault(holder);
            }
        }

        static string Escaped(string text)
        {
            var built = new System.Text.StringBuilder();
            foreach (char c in text.Length > 24 ? text.Substring(text.Length - 24) : text)
                built.Append(c < 0x80 ? c.ToString() : "\\u" + ((int)c).ToString("X4"));
            return built.ToString();
        }
    }
}
