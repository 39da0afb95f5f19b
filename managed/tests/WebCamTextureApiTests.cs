// WebCamTexture and WebCamDevice as scripts use them, over stand-in cameras:
// creation defaults, the device list, the play state with a refused camera,
// pixel reads before and after the first frame, and calls on a destroyed
// texture.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class WebCamTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseTestCameras(string first, string second, bool refuse);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DropTestCameras();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DeliverTestFrame(int width, int height);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void NextVideoFrame();
    }

    public class WebCamTextureApiTests
    {
        List<string> m_Logged = new List<string>();
        List<Object> m_Made = new List<Object>();

        [SetUp]
        public void Fresh()
        {
            WebCamTestCalls.UseTestCameras("Back", "Back", false);
            m_Logged.Clear();
            Application.RegisterLogCallback((message, stack, type) => m_Logged.Add(message));
        }

        [TearDown]
        public void Clear()
        {
            Application.RegisterLogCallback(null);
            foreach (Object made in m_Made)
                if (made != null)
                    Object.DestroyImmediateDefault(made);
            m_Made.Clear();
            WebCamTestCalls.DropTestCameras();
        }

        WebCamTexture Make(WebCamTexture texture) { m_Made.Add(texture); return texture; }

        [Test]
        public void ConstructorsFillInTheDefaultCameraAndRequests()
        {
            WebCamTexture plain = Make(new WebCamTexture());
            Assert.AreEqual("Back", plain.deviceName);
            Assert.AreEqual(0, plain.requestedWidth);
            Assert.AreEqual(0f, plain.requestedFPS);
            WebCamTexture sized = Make(new WebCamTexture("Back 1", 640, 480, 30));
            Assert.AreEqual("Back 1", sized.deviceName);
            Assert.AreEqual(480, sized.requestedHeight);
            Assert.AreEqual(30f, sized.requestedFPS);
            sized.requestedWidth = 1280;
            sized.requestedFPS = 29.97f;
            Assert.AreEqual(1280, sized.requestedWidth);
            Assert.AreEqual(29.97f, sized.requestedFPS);
            Assert.IsTrue(sized.isReadable);

            WebCamDevice[] devices = WebCamTexture.devices;
            Assert.AreEqual(2, devices.Length);
            Assert.AreEqual("Back", devices[0].name);
            Assert.AreEqual("Back 1", devices[1].name);
            Assert.IsFalse(devices[0].isFrontFacing);
            Assert.IsTrue(devices[1].isFrontFacing);

            WebCamTestCalls.UseTestCameras(null, null, false);
            Assert.AreEqual("no camera available.", Make(new WebCamTexture()).deviceName);
            Assert.AreEqual(0, WebCamTexture.devices.Length);
        }

        [Test]
        public void PixelReadsBeforePlayLogAndAnswerEmpty()
        {
            WebCamTexture texture = Make(new WebCamTexture());
            Assert.AreEqual(new Color(0, 0, 0, 0), texture.GetPixel(1, 1));
            Color32[] given = new Color32[texture.width * texture.height];
            Assert.AreSame(given, texture.GetPixels32(given), "no camera: the array unchanged");
            Assert.AreEqual(16 * 16, texture.GetPixels32().Length);
            Assert.AreEqual(0, texture.GetPixels(0, 0, 0, 4).Length);
            Assert.AreEqual(3, m_Logged.FindAll(m => m == "Cannot get pixels when webcam is not running").Count, string.Join("|", m_Logged.ToArray()));
            Assert.IsNull(texture.GetPixels32(new Color32[texture.width * texture.height - 1]));
            Assert.Contains("Input color array length needs to match width * height, but 255 != 16 * 16", m_Logged);
        }

        [Test]
        public void PlayingReadsTheFrameBottomRowFirstAsRGBA()
        {
            WebCamTexture texture = Make(new WebCamTexture("Back"));
            texture.Play();
            Assert.IsTrue(texture.isPlaying);
            Assert.IsFalse(texture.isReadable);
            Assert.IsFalse(texture.didUpdateThisFrame);
            WebCamTestCalls.DeliverTestFrame(4, 2);
            Assert.IsTrue(texture.didUpdateThisFrame);
            Assert.AreEqual(4, texture.width);
            Assert.AreEqual(180, texture.videoRotationAngle);
            Color32[] pixels = texture.GetPixels32();
            Assert.AreEqual(8, pixels.Length);
            Assert.AreEqual(8, texture.GetPixels().Length);
            // BGRA (i, 1, 2, 255) reads as RGBA (2, 1, i, 255).
            for (int i = 0; i < 8; ++i)
                Assert.AreEqual(new Color32(2, 1, (byte)i, 255), pixels[i], "pixel " + i);
            Color32[] reused = new Color32[8];
            Assert.AreSame(reused, texture.GetPixels32(reused));
            Assert.AreEqual(pixels[5], reused[5]);
            Assert.AreEqual(new Color(2 / 255f, 1 / 255f, 5 / 255f, 1f), texture.GetPixel(1, 1));
            Color[] block = texture.GetPixels(1, 0, 2, 2);
            Assert.AreEqual(new Color(2 / 255f, 1 / 255f, 6 / 255f, 1f), block[3]);
            Assert.AreEqual(0, texture.GetPixels(3, 0, 2, 1)[0].a, "out of bounds: zeros");
            // Block sizes are checked in 64 bits before anything is made.
            Assert.AreEqual(0, texture.GetPixels(0, 0, -1, 4).Length);
            Assert.AreEqual(0, texture.GetPixels(0, 0, 1 << 20, 1 << 20).Length);
            Assert.Contains("Width and height must be positive", m_Logged);
            WebCamTestCalls.NextVideoFrame();
            Assert.IsFalse(texture.didUpdateThisFrame);

            texture.MarkNonReadable();
            Assert.Contains("Can't change readable state while already playing.", m_Logged);
            texture.Pause();
            Assert.IsFalse(texture.isPlaying);
            texture.Play();
            Assert.IsTrue(texture.isPlaying);
            texture.Stop();
            Assert.IsFalse(texture.isPlaying);
        }

        [Test]
        public void ARefusedCameraDoesNotPlay()
        {
            WebCamTestCalls.UseTestCameras("Back", null, true);
            WebCamTexture texture = Make(new WebCamTexture());
            texture.Play();
            Assert.IsFalse(texture.isPlaying);
            WebCamTexture missing = Make(new WebCamTexture("Side"));
            missing.Play();
            Assert.Contains("Cannot find webcam device Side.", m_Logged);
        }

        [Test]
        public void CallsOnADestroyedTextureRaiseAnEmptyNullReference()
        {
            WebCamTexture texture = new WebCamTexture();
            Object.DestroyImmediateDefault(texture);
            var calls = new[] {
                new { name = "Play", call = (Action)(() => texture.Play()) },
                new { name = "isPlaying", call = (Action)(() => { bool b = texture.isPlaying; }) },
                new { name = "deviceName", call = (Action)(() => texture.deviceName = "x") },
                new { name = "requestedFPS", call = (Action)(() => { float f = texture.requestedFPS; }) },
                new { name = "GetPixels32", call = (Action)(() => texture.GetPixels32(null)) },
                new { name = "didUpdateThisFrame", call = (Action)(() => { bool b = texture.didUpdateThisFrame; }) },
            };
            foreach (var c in calls)
            {
                NullReferenceException raised = Assert.Throws<NullReferenceException>(() => c.call(), c.name);
                Assert.AreEqual("", raised.Message, c.name);
            }
        }
    }
}
