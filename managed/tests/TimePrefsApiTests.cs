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
            PlayerPrefs.SetInt("count", 3);
            PlayerPrefs.SetFloat("volume", 0.5f);
            PlayerPrefs.SetString("name@home", "Ann");
            Assert.AreEqual(3, PlayerPrefs.GetInt("count"));
            Assert.AreEqual(0f, PlayerPrefs.GetFloat("count"), "an int is no float");
            Assert.AreEqual(0, PlayerPrefs.GetInt("volume"), "a float is no int");
            Assert.AreEqual(0.5f, PlayerPrefs.GetFloat("volume"));
            Assert.AreEqual("Ann", PlayerPrefs.GetString("name_home"), "@ reads as _");
            Assert.AreEqual("", PlayerPrefs.GetString("missing"));
            Assert.AreEqual("fallback", PlayerPrefs.GetString("count", "fallback"));
            Assert.IsTrue(PlayerPrefs.HasKey("volume"));
            PlayerPrefs.DeleteKey("volume");
            Assert.IsFalse(PlayerPrefs.HasKey("volume"));
            PlayerPrefs.DeleteAll();
            Assert.IsFalse(PlayerPrefs.HasKey("count"));
        }
    }
}
