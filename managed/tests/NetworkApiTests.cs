// The networking API from scripts: value semantics of players and view
// identifiers, the settings kept in 16 bits, and remote calls invoked on this
// peer (a call to all runs here first) with their argument checks.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class RpcRecorder : MonoBehaviour
    {
        public static List<string> calls = new List<string>();
        public bool throwFirst;

        [RPC] void Ints(int value, NetworkMessageInfo info) { calls.Add(name + " Ints " + value + " " + info.sender); }
        [RPC] void Everything(bool b, int i, float f, string s, Vector3 v, Quaternion q, byte[] bytes, Vector3[] points)
        {
            calls.Add(name + " " + b + " " + i + " " + f + " " + s.Length + " " + v.y + " " + q.w + " " + bytes.Length + " " + points[1].z);
        }
        [RPC] void Text(string s) { calls.Add(s == null ? "Text null" : "Text " + s.Length + " " + s[s.Length - 1]); }
        [RPC] void Twice(int value)
        {
            if (throwFirst)
                throw new InvalidOperationException("first script refuses");
            calls.Add(name + " Twice " + value);
        }
        void NotAnRpc(int value) { calls.Add("NotAnRpc"); }
    }

    public class RpcSecond : MonoBehaviour
    {
        [RPC] void Twice(int value) { RpcRecorder.calls.Add("second Twice " + value); }
    }

    [TestFixture]
    public class NetworkApiTests
    {
        List<string> errors = new List<string>();

        [SetUp]
        public void StartServer()
        {
            RpcRecorder.calls.Clear();
            errors.Clear();
            Application.RegisterLogCallback((message, stack, type) =>
            {
                if (type == LogType.Error)
                    errors.Add(message);
            });
        }

        [TearDown]
        public void StopServer()
        {
            Application.RegisterLogCallback(null);
            Network.Disconnect(0);
        }

        static NetworkViewID ViewID(int a, int b, int c)
        {
            object boxed = new NetworkViewID();
            Type type = typeof(NetworkViewID);
            type.GetField("a", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, a);
            type.GetField("b", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, b);
            type.GetField("c", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, c);
            return (NetworkViewID)boxed;
        }

        static NetworkView NewView(string name, params Type[] scripts)
        {
            GameObject gameObject = new GameObject(name);
            foreach (Type script in scripts)
                gameObject.AddComponentByType(script);
            NetworkView view = (NetworkView)gameObject.AddComponentByType(typeof(NetworkView));
            view.viewID = ViewID(0, 1, 1);
            return view;
        }

        [Test]
        public void PlayersAndViewIdentifiersHaveValueSemantics()
        {
            NetworkPlayer five = new NetworkPlayer();
            object boxed = five;
            typeof(NetworkPlayer).GetField("index", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, 5);
            five = (NetworkPlayer)boxed;
            NetworkPlayer other = five;
            Assert.IsTrue(five == other);
            Assert.AreEqual(5, five.GetHashCode());
            Assert.AreEqual("5", five.ToString());
            Assert.IsFalse(five.Equals(null));
            Assert.IsFalse(five.Equals(NetworkViewID.unassigned));

            Assert.AreEqual(7, ViewID(1, 2, 4).GetHashCode());
            Assert.IsTrue(NetworkViewID.unassigned == ViewID(0, 0, 0));
            Assert.IsFalse(NetworkViewID.unassigned == ViewID(0, 3, 0));
            Assert.IsTrue(ViewID(0, 3, 0).Equals(ViewID(0, 3, 0)));
            Assert.AreEqual("AllocatedID: 3", ViewID(0, 3, 0).ToString());
            Assert.IsNull(new NetworkMessageInfo().networkView);
            Assert.AreEqual(1, errors.Count, "the missing view is logged once");
        }

        [Test]
        public void SettingsKeepTheirPortsIn16Bits()
        {
            Network.natFacilitatorIP = "127.0.0.1";
            Network.natFacilitatorPort = 70000;
            Assert.AreEqual(4464, Network.natFacilitatorPort);
            Assert.AreEqual("127.0.0.1", Network.natFacilitatorIP, "the port alone changed");
            Network.connectionTesterPort = 50005;
            Assert.AreEqual(50005, Network.connectionTesterPort);
            Network.minimumAllocatableViewIDs = 200;
            Assert.AreEqual(200, Network.minimumAllocatableViewIDs);
            Network.minimumAllocatableViewIDs = 100;
            Assert.AreEqual(SessionRole.Disconnected, Network.peerType);
        }

        [Test]
        public void CallsToAllRunHereWithTheirArguments()
        {
            Assert.AreEqual(NetworkConnectionError.NoError, Network.InitializeServer(4, 0, false));
            NetworkView view = NewView("target", typeof(RpcRecorder));
            view.RPC("Ints", RPCSendMode.All, 7);
            view.RPC("Everything", RPCSendMode.All, true, 3, 0.5f, new string('x', 4095), new Vector3(1, 2, 3),
                     new Quaternion(0, 0, 0, 1), new byte[5], new Vector3[] { Vector3.zero, new Vector3(0, 0, 9) });
            view.RPC("Text", RPCSendMode.All, new string('y', 4096));
            // The cut falls before a character that would not fit whole.
            view.RPC("Text", RPCSendMode.All, new string('y', 4094) + "\u00e9");
            view.RPC("Text", RPCSendMode.All, new string('y', 4093) + "\u20ac");
            view.RPC("Text", RPCSendMode.All, new string('y', 4092) + "\u00e9\u00e9");
            // A four-byte character across the cut, and one that ends right at it.
            view.RPC("Text", RPCSendMode.All, new string('y', 4092) + "\U0001F600");
            view.RPC("Text", RPCSendMode.All, new string('y', 4091) + "\U0001F600");
            Assert.AreEqual(new[] { "target Ints 7 0", "target True 3 0.5 4095 2 1 5 9", "Text 4095 y", "Text 4094 y",
                                    "Text 4093 y", "Text 4093 \u00e9", "Text 4092 y", "Text 4093 \uDE00" },
                            RpcRecorder.calls.ToArray());
            Assert.AreEqual(5, errors.Count);
            StringAssert.Contains("may not be larger than 4096 UTF8 characters", errors[0]);
        }

        // An emoji cut in half reaches the receivers with U+FFFD in its place
        // and the rest of the text kept.
        [Test]
        public void ATextWithABrokenCharacterIsSentWithTheRestKept()
        {
            Assert.AreEqual(NetworkConnectionError.NoError, Network.InitializeServer(4, 0, false));
            NetworkView view = NewView("target", typeof(RpcRecorder));
            view.RPC("Text", RPCSendMode.All, "score 12 \uD83C");
            view.RPC("Text", RPCSendMode.All, "\uDF89\u00e9 won");
            Assert.AreEqual(new[] { "Text 10 \uFFFD", "Text 6 n" }, RpcRecorder.calls.ToArray());
            Assert.AreEqual(0, errors.Count);
        }

        [Test]
        public void ArgumentsThatDoNotMatchAreRefused()
        {
            Assert.AreEqual(NetworkConnectionError.NoError, Network.InitializeServer(4, 0, false));
            NetworkView view = NewView("target", typeof(RpcRecorder));
            view.RPC("Ints", RPCSendMode.All, 1, 2);
            view.RPC("Twice", RPCSendMode.All, 1, 2, 3);
            view.RPC("Ints", RPCSendMode.All, "text");
            view.RPC("Ints", RPCSendMode.All, new object[] { null });
            view.RPC("NotAnRpc", RPCSendMode.All, 1);
            view.RPC("Missing", RPCSendMode.All, 1);
            Assert.AreEqual(0, RpcRecorder.calls.Count);
            Assert.AreEqual(6, errors.Count);
            StringAssert.Contains("parameter 1 didn't match the RPC declaration", errors[0]);
            StringAssert.Contains("doesn't match the rpc declaration. Expected 1 but got 3 parameters.", errors[1]);
            StringAssert.Contains("parameter 0 didn't match the RPC declaration", errors[2]);
            StringAssert.Contains("parameter 0 was null", errors[3]);
            StringAssert.Contains("does not have the RPC attribute", errors[4]);
            StringAssert.Contains("does not exist in the any script attached to'target'", errors[5]);
        }

        [Test]
        public void TheSecondScriptRunsOnlyWhenTheFirstThrows()
        {
            Assert.AreEqual(NetworkConnectionError.NoError, Network.InitializeServer(4, 0, false));
            NetworkView view = NewView("pair", typeof(RpcRecorder), typeof(RpcSecond));
            view.RPC("Twice", RPCSendMode.All, 1);
            view.FindComponentTyped<RpcRecorder>().throwFirst = true;
            view.RPC("Twice", RPCSendMode.All, 2);
            Assert.AreEqual(new[] { "pair Twice 1", "second Twice 2" }, RpcRecorder.calls.ToArray());
        }

        [Test]
        public void HostsPingsAndTheHostConnect()
        {
            Assert.AreEqual(0, MasterServer.PollHostList().Length, "an empty list is an empty array");
            MasterServer.ClearHostList();
            Ping ping = new Ping("127.0.0.1");
            ping.DestroyPing();
            Assert.IsFalse(ping.isDone);
            ping.DestroyPing();
            // The NAT flag without a GUID connects by the address list.
            HostData host = new HostData();
            host.useNat = true;
            host.guid = "";
            host.ip = new string[] { "", "" };
            host.port = 1;
            Assert.AreEqual(NetworkConnectionError.EmptyAddressList, Network.ConnectToHost(host));
            Assert.Throws<NullReferenceException>(() => Network.ConnectToHost((HostData)null));
        }

        [Test]
        public void RemovingByGroupTakesTheGroupsLowFiveBits()
        {
            Assert.AreEqual(NetworkConnectionError.NoError, Network.InitializeServer(4, 0, false));
            NetworkView view = NewView("buffered", typeof(RpcRecorder));
            view.group = 1;
            view.RPC("Ints", RPCSendMode.AllBuffered, 1);
            view.group = 2;
            view.RPC("Ints", RPCSendMode.AllBuffered, 2);
            List<string> removed = new List<string>();
            Application.RegisterLogCallback((message, stack, type) =>
            {
                if (message.Contains("were removed with RemoveRPC"))
                    removed.Add(message);
            });
            Network.logLevel = 1;
            Network.RemoveRPCsInGroup(33);
            Network.RemoveRPCsInGroup(33);
            Network.RemoveRPCsInGroup(2);
            Network.logLevel = 0;
            Assert.AreEqual(3, removed.Count);
            StringAssert.StartsWith("1 RPC function", removed[0], "group 33 is group 1");
            StringAssert.StartsWith("0 RPC function", removed[1]);
            StringAssert.StartsWith("1 RPC function", removed[2]);
        }

        [Test]
        public void NoCallWithoutASession()
        {
            NetworkView view = NewView("alone", typeof(RpcRecorder));
            view.RPC("Ints", RPCSendMode.All, 1);
            Assert.AreEqual(0, RpcRecorder.calls.Count);
            Assert.AreEqual(new[] { "Can't send RPC function since no connection was started." }, errors.ToArray());
        }
    }
}
