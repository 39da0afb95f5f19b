// https against the peer's certificates with the runtime's checks, and both
// kinds of proxy: absolute-form for http, a CONNECT tunnel for https.
using System;
using System.Linq;
using System.Security.Authentication;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class TlsProxyTests
    {
        [SetUp]
        public void ForgetEarlierTraffic() { Peer.Seen(); }

        [TearDown]
        public void NoProxy() { Request.proxy = null; }

        static string Https(string server, string path) { return "https://localhost:" + Peer.Port(server) + path; }

        [Test]
        public void ACertificateOfTheTrustedCaForTheHostPasses()
        {
            Request request = Peer.Get(Https("https", "/echo"));
            Assert.IsNull(request.exception, request.exception != null ? request.exception.ToString() : "");
            Assert.AreEqual(200, request.response.status);
            StringAssert.StartsWith("direct GET /echo HTTP/1.1", request.response.Text);
            Assert.AreEqual("localhost:" + Peer.Port("https"), Peer.Header(request.response.Text, "Host"));
        }

        [TestCase("wronghost")]
        [TestCase("expired")]
        [TestCase("unknownca")]
        public void CertificatesThatDoNotCheckOutFail(string server)
        {
            Request request = Peer.Get(Https(server, "/echo"));
            Assert.IsInstanceOf<AuthenticationException>(request.exception, server);
            Assert.IsNull(request.response);
            Assert.AreEqual(0, Peer.Seen().Length, "no request reached the server");
        }

        [Test]
        public void AuthorizationIsDroppedFromHttpsToHttp()
        {
            Request request = new Request("GET", Https("https", "/redirect?to=" + Uri.EscapeDataString("http://localhost:" + Peer.Port("https") + "/echo")));
            request.headers.SetValue("Authorization", "Bearer token");
            request.maximumRetryCount = 2;
            Peer.Run(request);
            string[] seen = Peer.Seen();
            Assert.AreEqual("Bearer token", Peer.Header(seen[0], "Authorization"));
            // The second attempt speaks clear text to the TLS port: whatever
            // it got, it carried no credentials.
            Assert.IsFalse(seen.Skip(1).Any(s => Peer.Header(s, "Authorization") != null));
        }

        [Test]
        public void HttpThroughAProxyUsesTheAbsoluteFormWithoutUserInfo()
        {
            Request.proxy = new Uri("http://127.0.0.1:" + Peer.Port("proxy"));
            Request request = Peer.Get("http://user:secret@localhost:" + Peer.Port("http") + "/echo?x=1");
            Assert.IsNull(request.exception);
            StringAssert.StartsWith("proxy GET http://localhost:" + Peer.Port("http") + "/echo?x=1 HTTP/1.1", request.response.Text);
            StringAssert.DoesNotContain("secret@", request.response.Text);
        }

        [Test]
        public void HttpsThroughAProxyTunnelsAndChecksTheOrigin()
        {
            Request.proxy = new Uri("http://127.0.0.1:" + Peer.Port("proxy"));
            Request request = Peer.Get(Https("https", "/echo"));
            Assert.IsNull(request.exception, request.exception != null ? request.exception.ToString() : "");
            StringAssert.StartsWith("direct GET /echo HTTP/1.1", request.response.Text, "origin-form inside the tunnel");
            string[] seen = Peer.Seen();
            StringAssert.StartsWith("proxy CONNECT localhost:" + Peer.Port("https") + " HTTP/1.1", seen[0]);
            Assert.AreEqual("tunnel | first byte 22", seen[1], "a TLS handshake, not clear text");

            Request wrong = Peer.Get(Https("wronghost", "/echo"));
            Assert.IsInstanceOf<AuthenticationException>(wrong.exception, "the tunnel does not skip the name check");
        }
    }
}
