// The time manager's settings and the player preferences as scripts set and
// read them.
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class TimePrefsApiTests
    {
        [Test]
        public void TimeSettingsKeepTheirLimits()
        {
            float scale = Time.timeScale, step = Time.fixedDeltaTime, maximum = Time.maximumDeltaTime;
            NativeCalls.StartLogCapture();
            Time.timeScale = 150f;
            StringAssert.Contains("Time.timeScale is out of range", NativeCalls.StopLogCapture());
            Assert.AreEqual(scale, Time.timeScale, "the old scale is kept");

            Time.fixedDeltaTime = 0f;
            Assert.AreEqual(0.0001f, Time.fixedDeltaTime);
            Time.fixedDeltaTime = 0.5f;
            Time.maximumDeltaTime = 0f;
            Assert.AreEqual(0.5f, Time.maximumDeltaTime, "never below the fixed step");

            Time.fixedDeltaTime = step;
            Time.maximumDeltaTime = maximum;
            Time.timeScale = scale;
        }

        [Test]
        public void PreferencesAreTypedAndKeysFoldAtSigns()
        {
            PlayerPrefs.SetIntOrThrow("count", 3);
            PlayerPrefs.SetFloatOrThrow("volume", 0.5f);
            PlayerPrefs.SetStringOrThrow("name@home", "Ann");
            Assert.AreEqual(3, PlayerPrefs.GetIntDefault("count"));
            Assert.AreEqual(0f, PlayerPrefs.GetFloatDefault("count"), "an int is no float");
            Assert.AreEqual(0, PlayerPrefs.GetIntDefault("volume"), "a float is no int");
            Assert.AreEqual(0.5f, PlayerPrefs.GetFloatDefault("volume"));
            Assert.AreEqual("Ann", PlayerPrefs.GetStringOrEmpty("name_home"), "@ reads as _");
            Assert.AreEqual("", PlayerPrefs.GetStringOrEmpty("missing"));
            Assert.AreEqual("fallback", PlayerPrefs.GetString("count", "fallback"));
            Assert.IsTrue(PlayerPrefs.HasKey("volume"));
            PlayerPrefs.DeleteKey("volume");
            Assert.IsFalse(PlayerPrefs.HasKey("volume"));
            PlayerPrefs.DeleteAll();
            Assert.IsFalse(PlayerPrefs.HasKey("count"));
        }

        // Keys and values whose UTF-8 form would not be their text: a lone
        // surrogate converts to U+FFFD and a NUL past the ASCII fast path
        // cuts the text, so each would alias another key or a shorter one.
        [Test]
        public void TextsThatDoNotConvertAreRefusedAndNameNoEntry()
        {
            PlayerPrefs.DeleteAll();
            PlayerPrefs.SetStringOrThrow("", "empty key");
            PlayerPrefs.SetStringOrThrow("\u00e9", "accent");
            PlayerPrefs.SetStringOrThrow("kept", "old");
            string[] badKeys = { "\ud800", "x\udc00", "\u00e9\0tail" };
            foreach (string key in badKeys)
            {
                Assert.Throws<PlayerPrefsStoreException>(() => PlayerPrefs.SetIntOrThrow(key, 1), key);
                Assert.Throws<PlayerPrefsStoreException>(() => PlayerPrefs.SetStringOrThrow(key, "v"), key);
                Assert.IsFalse(PlayerPrefs.HasKey(key), key);
                Assert.AreEqual("fallback", PlayerPrefs.GetString(key, "fallback"), key);
                Assert.AreEqual(-1, PlayerPrefs.GetInt(key, -1), key);
                PlayerPrefs.DeleteKey(key);
            }
            Assert.Throws<PlayerPrefsStoreException>(() => PlayerPrefs.SetStringOrThrow("kept", "a\ud800b"));
            Assert.AreEqual("old", PlayerPrefs.GetStringOrEmpty("kept"), "a refused value leaves the old one");
            Assert.AreEqual("empty key", PlayerPrefs.GetStringOrEmpty(""));
            Assert.AreEqual("accent", PlayerPrefs.GetStringOrEmpty("\u00e9"));

            // Pairs and ASCII NULs convert whole and keep working.
            PlayerPrefs.SetStringOrThrow("pair \ud83d\ude00", "a\0b");
            Assert.AreEqual("a\0b", PlayerPrefs.GetStringOrEmpty("pair \ud83d\ude00"));
            Assert.AreEqual("\ud800", PlayerPrefs.GetString("missing", "\ud800"), "a default comes back as given");
            PlayerPrefs.DeleteAll();
        }
    }
}
