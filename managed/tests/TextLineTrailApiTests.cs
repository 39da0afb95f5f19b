// Text mesh, line and trail settings as scripts set them: colours become
// bytes, alignments are cut to 16 bits.
using System;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class DeviceTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void LineColorWords(LineRenderer line, out uint start, out uint end);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool WriteCrashReport(string name, string body, bool hasTimestamp, double timestamp);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string CrashReportFolderPath();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float[] LODHeights(LODGroup group);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool BindsBehaviourProperty(string name, bool objectReference);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float AnimateBehaviourEnabled(MonoBehaviour behaviour, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool RegisterScriptOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern byte[] EncodeTestPng(int width, int height, byte[] rgbaTopFirst);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern byte[] EncodeTestOgg();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool UseOfflineAudio(bool on);
        // A kit mixing in real time (no sound), its stream thread reading ahead; off leaves no kit.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool UseRealTimeAudio(bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int VibrationCount();
        // True when the engine's handler returned on a native worker thread.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CallUnhandledExceptionHandlerOnWorker();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint[] TextureTexelWords(Texture2D texture, out int width, out int height);
        // Quality, render and lightmap settings with their defaults, made when missing.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EnsureRenderManagers();
        // Player settings with their defaults (made when missing), or back to none made here.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UsePlayerSettings(bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool ShellUses32BitDisplayBuffer();
        // count probes, probe p's coefficients 27 p + j, no tessellation.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern LightProbes NewLightProbes(int count);
        // The device's screen manager (fresh screen state), or back to the base one.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseDeviceScreenManager(bool device);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DeviceRequestedScreenSize(out int width, out int height);
        // -1 until a full-screen change was asked for, then 0 or 1.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int RequestedFullscreen();
    }

    public class TextLineTrailApiTests
    {
        GameObject m_Object;

        [SetUp]
        public void Create() { m_Object = new GameObject("text line trail"); }

        [TearDown]
        public void Destroy() { Object.DestroyImmediateDefault(m_Object); }

        static uint Word(int r, int g, int b, int a) { return (uint)(r | (g << 8) | (b << 16) | (a << 24)); }

        [Test]
        public void TextColourIsStoredAsBytes()
        {
            TextMesh text = m_Object.AddComponent<TextMesh>();
            var cases = new[] {
                new { color = new Color(1.2f, 0.5f, -1f, 1f), expected = new Color(1f, 128f / 255f, 0f, 1f) },
                new { color = new Color(float.NaN, 0.25f, 1f, float.NaN), expected = new Color(0f, 64f / 255f, 1f, 0f) },
            };
            foreach (var c in cases)
            {
                text.color = c.color;
                Color back = text.color;
                Assert.AreEqual(c.expected.r, back.r, 1e-6f, c.color.ToString());
                Assert.AreEqual(c.expected.g, back.g, 1e-6f, c.color.ToString());
                Assert.AreEqual(c.expected.b, back.b, 1e-6f, c.color.ToString());
                Assert.AreEqual(c.expected.a, back.a, 1e-6f, c.color.ToString());
            }
        }

        [Test]
        public void TextSettingsRoundTrip()
        {
            TextMesh text = m_Object.AddComponent<TextMesh>();
            text.text = "Qorta\u00e9";
            text.alignment = (TextLineAlignment)70000;
            text.anchor = TextAnchorPoint.LowerRight;
            text.characterSize = 0.25f;
            text.fontSize = 17;
            text.fontStyle = TypefaceStyle.Italic;
            text.richText = false;
            Assert.AreEqual("Qorta\u00e9", text.text);
            Assert.AreEqual(4464, (int)text.alignment, "70000 cut to 16 bits");
            Assert.AreEqual(TextAnchorPoint.LowerRight, text.anchor);
            Assert.AreEqual(0.25f, text.characterSize);
            Assert.AreEqual(17, text.fontSize);
            Assert.AreEqual(TypefaceStyle.Italic, text.fontStyle);
            Assert.IsFalse(text.richText);
        }

        // The text keeps the font's instance ID and resolves it when read.
        [Test]
        public void TextFontIsKeptByReference()
        {
            TextMesh text = m_Object.AddComponent<TextMesh>();
            Assert.IsNull(text.font, "no font yet");
            Font font = new Font("Text Font");
            text.font = font;
            Assert.AreSame(font, text.font);
            text.font = null;
            Assert.IsNull(text.font);
            text.font = font;
            Object.DestroyImmediateDefault(font);
            Assert.IsNull((object)text.font, "a destroyed font reads as none");
        }

        [Test]
        public void LineColoursAreStoredAsBytes()
        {
            LineRenderer line = m_Object.AddComponent<LineRenderer>();
            line.SetColors(new Color(1.2f, 0.5f, -1f, 1f), new Color(0f, float.NaN, 1f, 0.5f));
            uint start, end;
            DeviceTestCalls.LineColorWords(line, out start, out end);
            Assert.AreEqual(Word(255, 128, 0, 255), start);
            Assert.AreEqual(Word(0, 0, 255, 128), end);
            line.useWorldSpace = true;
            Assert.IsTrue(line.useWorldSpace);
        }

        [Test]
        public void TrailSettingsRoundTrip()
        {
            TrailRenderer trail = m_Object.AddComponent<TrailRenderer>();
            trail.time = 2.5f;
            trail.startWidth = 0.5f;
            trail.endWidth = 0.125f;
            trail.autodestruct = true;
            Assert.AreEqual(2.5f, trail.time);
            Assert.AreEqual(0.5f, trail.startWidth);
            Assert.AreEqual(0.125f, trail.endWidth);
            Assert.IsTrue(trail.autodestruct);
        }

        [Test]
        public void DestroyedComponentsRaise()
        {
            TextMesh text = m_Object.AddComponent<TextMesh>();
            GameObject other = new GameObject("line");
            LineRenderer line = other.AddComponent<LineRenderer>();
            Object.DestroyImmediateDefault(other);
            Object.DestroyImmediateDefault(text);
            Assert.Throws<NullReferenceException>(() => text.text = "x");
            Assert.Throws<NullReferenceException>(() => line.SetColors(Color.white, Color.white));
        }
    }
}
