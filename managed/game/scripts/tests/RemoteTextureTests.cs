// The UI kit's remote image against the back-end peer: a picture shown at its
// pixel size, and addresses and bodies refused with the widget left as it was.
using System;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace QortaEngine.Tests
{
    static class NativeCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StartLogCapture();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string StopLogCapture();
    }
}

namespace GameScripts.Tests
{
    [TestFixture]
    public class RemoteTextureTests
    {
        GameObject m_Object;
        Texture2D m_Before;

        [SetUp]
        public void Network() { TestEngine.UseNetworkDownloads(true); }

        [TearDown]
        public void Drop()
        {
            TestEngine.UseNetworkDownloads(false);
            if (m_Object != null)
                QortaEngine.Object.DestroyImmediateDefault(m_Object);
            if (m_Before != null)
                QortaEngine.Object.DestroyImmediateDefault(m_Before);
        }

        UiRemoteTexture Fetch(string url, out UITextureWidget widget)
        {
            m_Object = new GameObject("Remote image");
            widget = m_Object.AddComponent<UITextureWidget>();
            m_Before = new Texture2D(5, 5);
            widget.texture = m_Before;
            UiRemoteTexture remote = m_Object.AddComponent<UiRemoteTexture>();
            remote.imageUrl = url;
            BackendPeer.Until(() => remote.finished);
            return remote;
        }

        // A server that takes the request and never answers: once the image's
        // object is gone, its download is cancelled and the connection closed.
        [Test]
        public void ADownloadStillRunningIsCancelledWhenItsObjectGoes()
        {
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start();
            try
            {
                int port = ((IPEndPoint)listener.LocalEndpoint).Port;
                m_Object = new GameObject("Remote image");
                m_Object.AddComponent<UITextureWidget>();
                UiRemoteTexture remote = m_Object.AddComponent<UiRemoteTexture>();
                remote.imageUrl = "http://127.0.0.1:" + port + "/never.png";
                DateTime until = DateTime.UtcNow.AddSeconds(10);
                while (!listener.Pending() && DateTime.UtcNow < until)
                {
                    TestEngine.Frames(1);
                    System.Threading.Thread.Sleep(1);
                }
                Assert.IsTrue(listener.Pending(), "the download never connected");
                using (TcpClient peer = listener.AcceptTcpClient())
                {
                    QortaEngine.Object.DestroyImmediateDefault(m_Object);
                    m_Object = null;
                    Assert.IsFalse(remote.finished);
                    peer.ReceiveTimeout = 3000;
                    NetworkStream stream = peer.GetStream();
                    byte[] buffer = new byte[4096];
                    int read;
                    try
                    {
                        // The request's own bytes, then the end of the stream.
                        do
                        {
                            TestEngine.Frames(1);
                            read = stream.Read(buffer, 0, buffer.Length);
                        } while (read > 0);
                    }
                    catch (IOException e)
                    {
                        // A reset closes it too; only the wait running out is a download left running.
                        SocketException socket = e.InnerException as SocketException;
                        if (socket == null || socket.SocketErrorCode == SocketError.TimedOut ||
                            socket.SocketErrorCode == SocketError.WouldBlock)
                            Assert.Fail("the download was left running after its object went");
                    }
                }
            }
            finally
            {
                listener.Stop();
            }
        }

        [Test]
        public void ThePictureIsShownAtItsPixelSizeAndGoesWithTheComponent()
        {
            UITextureWidget widget;
            UiRemoteTexture remote = Fetch(BackendPeer.Address + "/_icon/4x2.png", out widget);
            Assert.IsNotNull(remote.loadedTexture);
            LegacyWriter.AssertFixturePixels(remote.loadedTexture, 4, 2);
            Assert.AreSame(remote.loadedTexture, widget.texture);
            Assert.AreEqual(4, widget.width);
            Assert.AreEqual(2, widget.height);
            Texture2D loaded = remote.loadedTexture;
            QortaEngine.Object.DestroyImmediateDefault(remote);
            Assert.IsTrue(loaded == null, "the texture left with its component");
        }

        [TestCase("/_icon/garbage.png")]
        [TestCase("/_icon/oversize.png")]
        [TestCase("/_icon/claims70000x2.png")]
        [TestCase("/_icon/claims0x0.png")]
        [TestCase("/_icon/missing.png")]
        public void ABodyThatIsNoFittingPictureLeavesTheWidget(string path)
        {
            UITextureWidget widget;
            UiRemoteTexture remote = Fetch(BackendPeer.Address + path, out widget);
            Assert.IsNull(remote.loadedTexture);
            Assert.AreSame(m_Before, widget.texture);
        }

        [TestCase("http://example.com/a.png")]
        [TestCase("ftp://127.0.0.1/a.png")]
        [TestCase("file:///etc/hosts")]
        [TestCase("not an address")]
        public void AnAddressThatIsNotHttpsIsNotFetched(string url)
        {
            BackendPeer.Seen();
            NativeCalls.StartLogCapture();
            UITextureWidget widget;
            UiRemoteTexture remote = Fetch(url, out widget);
            StringAssert.Contains(UiLiterals.RemoteTextureRefusedAddress, NativeCalls.StopLogCapture());
            Assert.IsNull(remote.loadedTexture);
            Assert.AreSame(m_Before, widget.texture);
        }
    }
}
