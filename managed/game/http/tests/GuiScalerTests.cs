// The design area fitted to screens of other sizes, and the GUI matrix saved
// and restored around it, seen through a recorder in the GUI matrix slots.
using System;
using NUnit.Framework;
using QorExtensions;
using QortaEngine;
using QortaEngine.Tests;

namespace HTTP.Tests
{
    public class GuiScalerTests
    {
        Matrix4x4 m_Matrix;
        int m_Writes;

        [SetUp]
        public void Record()
        {
            m_Matrix = Matrix4x4.identity;
            m_Writes = 0;
            GUIMatrixSlots.get = () => m_Matrix;
            GUIMatrixSlots.set = m => { m_Matrix = m; ++m_Writes; };
        }

        [TearDown]
        public void Empty()
        {
            GUIMatrixSlots.get = null;
            GUIMatrixSlots.set = null;
        }

        [TestCase(1136, 640, 1f, 88f, 0f)]
        [TestCase(1024, 768, 1024f / 960f, 0f, 42.6667f)]
        [TestCase(1440, 960, 1.5f, 0f, 0f)]
        [TestCase(480, 640, 0.5f, 0f, 160f)]
        public void TheDesignAreaFillsOneSideAndIsCentredOnTheOther(int width, int height, float scale, float x, float y)
        {
            GuiScaler.Begin(960f, 640f, width, height);
            Assert.AreEqual(scale, GuiScaler.Scale, 1e-5f);
            Assert.AreEqual(x, GuiScaler.Offset.x, 1e-3f);
            Assert.AreEqual(y, GuiScaler.Offset.y, 1e-3f);
            // A design point lands scaled and shifted on the screen.
            Vector3 corner = m_Matrix.TransformPoint(new Vector3(960f, 640f, 0f));
            Assert.AreEqual(x + 960f * scale, corner.x, 1e-3f);
            Assert.AreEqual(y + 640f * scale, corner.y, 1e-3f);
            GuiScaler.End();
            Assert.IsTrue(m_Matrix == Matrix4x4.identity);
        }

        [Test]
        public void TheScreensOwnSizeIsFittedWithoutOne()
        {
            int oldWidth, oldHeight;
            TestEngine.SetScreenSize(1024, 768, out oldWidth, out oldHeight);
            try
            {
                GuiScaler.Begin(960f, 640f);
                Assert.AreEqual(1024f / 960f, GuiScaler.Scale, 1e-5f);
                Assert.AreEqual(42.6667f, GuiScaler.Offset.y, 1e-3f);
                GuiScaler.End();
            }
            finally
            {
                TestEngine.SetScreenSize(oldWidth, oldHeight, out oldWidth, out oldHeight);
            }
        }

        [Test]
        public void NestedPairsAndTheirTurnsRestoreInReverseOrder()
        {
            Matrix4x4 before = Matrix4x4.FromTRSInternal(new Vector3(3f, 4f, 0f), Quaternion.identity, Vector3.one);
            m_Matrix = before;
            GuiScaler.Begin(960f, 640f, 1136, 640);
            Matrix4x4 outer = m_Matrix;
            GuiScaler.Rotate(90f);
            GuiScaler.Begin(100f, 100f, 200, 200);
            GuiScaler.Translate(5f, 6f);
            GuiScaler.ScaleBy(2f);
            Assert.AreEqual(2f, GuiScaler.Scale);
            GuiScaler.End();
            Assert.IsFalse(m_Matrix == outer);
            GuiScaler.End();
            Assert.IsTrue(m_Matrix == before);
            // The scale of the latest Begin stays after End.
            Assert.AreEqual(2f, GuiScaler.Scale);
        }

        [Test]
        public void EndWithoutBeginFailsAndLeavesTheMatrix()
        {
            Assert.Throws<IndexOutOfRangeException>(GuiScaler.End);
            Assert.AreEqual(0, m_Writes);
        }

        [Test]
        public void WithoutAGuiTheMatrixReadsAsIdentityAndWritesGoNowhere()
        {
            Empty();
            Assert.IsTrue(GUIMatrixSlots.Get() == Matrix4x4.identity);
            GuiScaler.Begin(960f, 640f, 1136, 640);
            GuiScaler.Rotate(45f);
            GuiScaler.End();
            Assert.IsTrue(GUIMatrixSlots.Get() == Matrix4x4.identity);
        }
    }
}
