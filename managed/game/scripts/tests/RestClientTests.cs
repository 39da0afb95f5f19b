// The back-end client against the loopback peer: objects, users and sessions,
// queries, pointers, and answers that fail in every way ending with done set.
using System;
using System.Collections;
using System.Linq;
using NUnit.Framework;
using QortaEngine;

namespace GameScripts.Tests
{
    [TestFixture]
    public class RestClientTests
    {
        static int s_Users;

        [SetUp]
        public void Connect()
        {
            BackendPeer.Client();
            BackendPeer.Seen();
        }

        static ParseInstance Done(ParseInstance instance)
        {
            BackendPeer.Until(() => instance.done);
            return instance;
        }

        static ParseQueryResult Done(ParseQueryResult result)
        {
            BackendPeer.Until(() => result.done);
            return result;
        }

        static ParseInstance NewUser(out string name)
        {
            name = "player" + (++s_Users) + "-" + Guid.NewGuid().ToString("N").Substring(0, 6);
            ParseInstance user = ParseClassRef.Users.CreateObject();
            user.Set("username", name);
            user.Set("password", "pw & ?=secret");
            Done(user).Create();
            return Done(user);
        }

        [Test]
        public void CreateSaveFetchAndDelete()
        {
            ParseClassRef items = ParseClassRef.Named("Item");
            ParseInstance item = items.CreateObject();
            item.Set("name", "first");
            item.Set("count", 3);
            item.Create();
            Done(item);
            Assert.IsNull(item.error);
            Assert.AreEqual(201, item.status);
            Assert.IsNotNull(item.ObjectId);
            StringAssert.EndsWith("/classes/Item/" + item.ObjectId, item.responseText);
            Assert.IsFalse(item.data.ContainsKey("updatedAt"), "only the id and creation time are merged");
            Assert.AreEqual(DateTime.UtcNow.Year, item.CreatedAt.ToUniversalTime().Year);

            item.Set("name", "second");
            item.Set("name", "third");
            Done(item).Save();
            Done(item);
            Assert.AreEqual(0, item.dirtyKeys.Count);
            Assert.IsTrue(item.data.ContainsKey("updatedAt"));
            string put = BackendPeer.Seen().Single(l => l.StartsWith("PUT "));
            StringAssert.StartsWith("PUT /classes/Item/" + item.ObjectId + " |", put);

            ParseInstance fetched = Done(items.Get(item.ObjectId));
            Assert.AreEqual("third", fetched.Get<string>("name"));
            Assert.AreEqual(3, fetched.Get<int>("count"));
            Assert.AreEqual(0, fetched.Get<int>("missing"));

            Done(fetched).Delete();
            Done(fetched);
            Assert.IsNull(fetched.error);
            ParseInstance gone = Done(items.Get(item.ObjectId));
            Assert.AreEqual(404, gone.status);
            Assert.AreEqual("object not found", gone.error);
        }

        [Test]
        public void LogInAddsTheSessionHeader()
        {
            string name;
            NewUser(out name);
            BackendPeer.Seen();
            Done(ParseClassRef.Named("Item").Query());
            string before = BackendPeer.Seen().Single();
            Assert.AreEqual(3, before.Split(new[] { " | " }, StringSplitOptions.None).Length - 1, before);

            ParseInstance user = Done(ParseClassRef.LogIn(name, "pw & ?=secret"));
            Assert.IsNull(user.error);
            Assert.IsNotNull(ParseRestClient.Instance.sessionToken);
            Done(ParseClassRef.Named("Item").Query());
            string after = BackendPeer.Seen().Last();
            StringAssert.Contains("X-Parse-Session-Token: " + ParseRestClient.Instance.sessionToken, after);

            string token = ParseRestClient.Instance.sessionToken;
            ParseInstance refused = Done(ParseClassRef.LogIn(name, "wrong"));
            Assert.AreEqual("invalid login parameters", refused.error);
            Assert.AreEqual(token, ParseRestClient.Instance.sessionToken);
        }

        [Test]
        public void QueriesPointersAndReferences()
        {
            string name;
            ParseInstance user = NewUser(out name);
            ParseClassRef notes = ParseClassRef.Named("Note");
            ParseInstance note = notes.CreateObject();
            note.Set("owner", user);
            note.Set("text", "a \"quoted\" & escaped text");
            Done(note).Create();
            Done(note);

            ParseInstance owner = Done(note.GetPointer("owner"));
            Assert.AreEqual(name, owner.Get<string>("username"));
            Assert.AreEqual("/users", owner.backendClass.path);
            Assert.IsNull(note.GetPointer("text"));

            ParseQueryResult referencing = Done(user.QueryReferencing(notes, "owner"));
            Assert.AreEqual(new[] { note.ObjectId }, referencing.results.Select(r => r.ObjectId).ToArray());
            ParseQueryResult byText = Done(notes.Query("{\"text\":\"a \\\"quoted\\\" & escaped text\"}"));
            Assert.AreEqual(1, byText.results.Length);
            Assert.AreEqual("Note", byText.results[0].backendClass.ClassName);
            StringAssert.Contains("?where=%7b%22text%22", BackendPeer.Seen().Last().ToLowerInvariant());

            Hashtable pointer = (Hashtable)note.data["owner"];
            pointer["className"] = "Item";
            Assert.AreEqual("/classes/Item", Done(note.GetPointer("owner")).backendClass.path);
            Assert.Throws<IndexOutOfRangeException>(() => { string s = new ParseClassRef("/a/b/c").ClassName; });
        }

        // Answers that are no JSON object, a failed status and a refused
        // address: every operation ends, with its error set.
        [TestCase("_BrokenNotAMap")]
        [TestCase("_BrokenGarbage")]
        [TestCase("_BrokenStatus500")]
        [TestCase("_BrokenUnavailable")]
        public void BrokenAnswersEndWithAnError(string className)
        {
            ParseClassRef broken = ParseClassRef.Named(className);
            ParseInstance fetched = Done(broken.Get("x"));
            ParseQueryResult query = Done(broken.Query());
            ParseInstance created = broken.CreateObject();
            created.Create();
            Done(created);
            foreach (string error in new[] { fetched.error, query.error, created.error })
                Assert.IsNotNull(error);
            Assert.AreEqual(0, query.results.Length);
        }

        [Test]
        public void AValueJsonCannotHoldFailsTheSaveWithoutSendingIt()
        {
            ParseInstance item = ParseClassRef.Named("Item").CreateObject();
            item.Set("name", "kept");
            Done(item).Create();
            Done(item);
            BackendPeer.Seen();
            item.Set("when", new DateTime(2020, 1, 1));
            item.Save();
            Done(item);
            StringAssert.Contains("JSON", item.error);
            Assert.IsFalse(BackendPeer.Seen().Any(l => l.StartsWith("PUT ")));
        }

        // A loopback answer may complete the request within Create itself, so
        // the in-flight guard is checked on one that waits.
        [Test]
        public void AnAnswerThatNeverComesEndsWithAnError()
        {
            ParseRestClient client = BackendPeer.Client();
            float timeout = client.requestTimeout;
            client.requestTimeout = 0.5f;
            try
            {
                ParseQueryResult query = Done(ParseClassRef.Named("_BrokenSilent").Query());
                StringAssert.Contains("timed out", query.error);
                ParseInstance waiting = ParseClassRef.Named("_BrokenSilent").CreateObject();
                waiting.Create();
                Assert.Throws<InvalidOperationException>(() => waiting.Save());
                StringAssert.Contains("timed out", Done(waiting).error);
            }
            finally
            {
                client.requestTimeout = timeout;
            }
        }

        [Test]
        public void ANonLoopbackHttpAddressIsRefusedAndNothingIsLogged()
        {
            ParseRestClient client = BackendPeer.Client();
            client.baseAddress = "http://example.invalid/1";
            using (LogRecord log = new LogRecord())
            {
                ParseInstance user = Done(ParseClassRef.LogIn("someone", "hunter2"));
                StringAssert.Contains("https", user.error);
                Assert.IsFalse(log.Lines.Any(l => l.Contains("hunter2") || l.Contains("login") || l.Contains(BackendPeer.ApiKey)));
            }
            client.baseAddress = "http://10.0.0.1/1";
            Assert.Throws<InvalidOperationException>(() => client.CreateRequest("GET", "/x"));
            client.baseAddress = "https://10.0.0.1/1";
            Assert.AreEqual("https://10.0.0.1/1/x", client.CreateRequest("GET", "/x").uri.ToString());
            client.baseAddress = BackendPeer.Address;
        }

        // Addresses of the local machine in other schemes are no back end.
        [TestCase("file:///tmp/1", false)]
        [TestCase("file://localhost/tmp/1", false)]
        [TestCase("ftp://127.0.0.1/1", false)]
        [TestCase("http://127.0.0.1:9/1", true)]
        [TestCase("http://localhost:9/1", true)]
        [TestCase("https://example.invalid/1", true)]
        public void OnlyHttpsOrHttpToLoopbackIsAccepted(string address, bool accepted)
        {
            ParseRestClient client = BackendPeer.Client();
            client.baseAddress = address;
            try
            {
                if (accepted)
                    Assert.AreEqual(address + "/x", client.CreateRequest("GET", "/x").uri.ToString());
                else
                    StringAssert.Contains("https", Assert.Throws<InvalidOperationException>(() => client.CreateRequest("GET", "/x")).Message);
            }
            finally
            {
                client.baseAddress = BackendPeer.Address;
            }
        }

        [Test]
        public void TheSelfTestRunsThrough()
        {
            ParseSelfTest test = QortaEngine.Tests.TestEngine.AddScript<ParseSelfTest>("self test");
            test.userName = "self-" + Guid.NewGuid().ToString("N").Substring(0, 8);
            test.password = "self-test-password";
            BackendPeer.Until(() => test.finished);
            Assert.AreEqual(1, test.referencingCount);
            QortaEngine.Object.DestroyImmediateDefault(test.gameObject);
        }

        [Test]
        public void NoSecretIsLogged()
        {
            string name;
            using (LogRecord log = new LogRecord())
            {
                NewUser(out name);
                Done(ParseClassRef.LogIn(name, "pw & ?=secret"));
                Done(ParseClassRef.LogIn(name, "wrong"));
                Done(ParseClassRef.Named("Item").Get("missing"));
                foreach (string secret in new[] { "pw & ?=secret", BackendPeer.ApiKey, BackendPeer.AppId, "/login", ParseRestClient.Instance.sessionToken })
                    Assert.IsFalse(log.Lines.Any(l => l.Contains(secret)), secret);
                Assert.Greater(log.Lines.Count, 0);
            }
        }
    }
}
