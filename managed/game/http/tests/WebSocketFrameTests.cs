// WebSocket frames built and parsed: tables that need no server, so they run
// whether or not the loopback peers can start.
using System;
using System.Linq;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class WebSocketFrameTests
    {
        [TestCase(0, 2)]
        [TestCase(125, 2)]
        [TestCase(126, 4)]
        [TestCase(65535, 4)]
        [TestCase(65536, 10)]
        [TestCase(70000, 10)]
        public void FramesCarryTheirLengthAndAFreshMask(int length, int headerLength)
        {
            byte[] payload = Enumerable.Range(0, length).Select(i => (byte)(i * 7)).ToArray();
            byte[] frame = WebSocket.BuildFrame(WebSocket.kOpText, payload);
            Assert.AreEqual(headerLength + 4 + length, frame.Length);
            Assert.AreEqual(0x81, frame[0]);
            if (headerLength == 2)
            {
                Assert.AreEqual(0x80 | length, frame[1]);
            }
            else
            {
                Assert.AreEqual(headerLength == 4 ? 0xFE : 0xFF, frame[1]);
                long announced = 0;
                for (int i = 2; i < headerLength; ++i)
                    announced = (announced << 8) | frame[i];
                Assert.AreEqual(length, announced);
            }

            byte[] again = WebSocket.BuildFrame(WebSocket.kOpText, payload);
            Assert.AreNotEqual(BitConverter.ToInt32(frame, headerLength), BitConverter.ToInt32(again, headerLength), "masks repeat");

            WebSocketFrame parsed;
            Assert.AreEqual(0, WebSocket.TryParseFrame(frame, frame.Length - 1, out parsed));
            Assert.AreEqual(1, WebSocket.TryParseFrame(frame, frame.Length, out parsed));
            Assert.IsTrue(parsed.fin && parsed.masked);
            Assert.AreEqual(length, parsed.payloadLength);
            Assert.AreEqual(frame.Length, parsed.frameLength);
            CollectionAssert.AreEqual(payload, frame.Skip(parsed.payloadStart).ToArray());
        }

        [Test]
        public void AHeaderPastAnArraysReachIsRefused()
        {
            byte[] header = { 0x82, 0x7F, 0, 0, 0, 0, 0x80, 0, 0, 0 };
            WebSocketFrame frame;
            Assert.AreEqual(2, WebSocket.TryParseFrame(header, header.Length, out frame));
            header[2] = 0x80;   // the reserved top bit
            Assert.AreEqual(2, WebSocket.TryParseFrame(header, header.Length, out frame));
        }
    }
}
