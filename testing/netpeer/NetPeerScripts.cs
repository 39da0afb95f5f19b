// The scripts of the headless peer's managed mode: each command line the test
// sends runs here, and every call, state and instantiation a peer takes in is
// printed as one JSON line.
using System;
using System.Collections.Generic;
using QortaEngine;

namespace NetPeer
{
    public class PeerScript : MonoBehaviour
    {
        public static void Print(string json)
        {
            Console.Out.WriteLine(json);
            Console.Out.Flush();
        }

        [RPC] void Hello(int value, NetworkMessageInfo info)
        {
            Print("{\"event\":\"rpc\",\"name\":\"Hello\",\"value\":" + value + ",\"sender\":" + info.sender + ",\"late\":" + (info.timestamp > 0 ? 1 : 0) + "}");
        }
        [RPC] void Kinds(bool b, int i, float f, string s, Vector3 v, Quaternion q, byte[] bytes, Vector3[] points, NetworkMessageInfo info)
        {
            Print("{\"event\":\"rpc\",\"name\":\"Kinds\",\"text\":\"" + b + " " + i + " " + f + " " + s + " " + v.z + " " + q.w + " " + bytes.Length + ":" + bytes[4] + " " + points.Length + ":" + points[1].x + "\"}");
        }
        // A by-reference parameter cannot be filled from a call.
        [RPC] void ByRef(ref string text)
        {
            Print("{\"event\":\"rpc\",\"name\":\"ByRef\",\"text\":\"" + text + "\"}");
        }
        [RPC] void Targeted(string text, NetworkMessageInfo info)
        {
            Print("{\"event\":\"rpc\",\"name\":\"Targeted\",\"text\":\"" + text + "\",\"sender\":" + info.sender + "}");
        }

        // Destroys its own object, then throws: the walk over the object's
        // scripts must end with it.
        [RPC] void Doom(int value)
        {
            Print("{\"event\":\"rpc\",\"name\":\"Doom\",\"value\":" + value + "}");
            Network.DestroyViewID(FindComponentTyped<NetworkView>().viewID);
            throw new InvalidOperationException("doomed " + value);
        }

        public int counter;
        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            int value = counter;
            stream.SerializeInt(ref value);
            if (stream.isReading && value != counter)
            {
                counter = value;
                Print("{\"event\":\"state\",\"counter\":" + value + "}");
            }
        }
    }

    // On the prefab and its network copies.
    public class InstantiatedScript : MonoBehaviour
    {
        // Set by "doomclones": each copy destroys itself as it hears
        // OnNetworkInstantiate.
        internal static bool doom;
        void Awake()
        {
            if (name.Contains("(Clone)"))
                PeerScript.Print("{\"event\":\"awake\"}");
        }
        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            Commands.last = FindComponentTyped<NetworkView>();
            PeerScript.Print("{\"event\":\"OnNetworkInstantiate\",\"sender\":" + info.sender + ",\"view\":\"" + Commands.last.viewID + "\"}");
            if (doom)
                Network.DestroyViewID(Commands.last.viewID);
        }
        void OnDestroy()
        {
            if (name.Contains("(Clone)"))
                PeerScript.Print("{\"event\":\"destroyed\"}");
        }
    }

    public static class Commands
    {
        static NetworkView view;
        static GameObject prefab;
        internal static NetworkView last;

        // "view": a networked object with scene identifier 1 whose view
        // observes its script; "rpc NAME MODE VALUE"; "kinds"; "target NAME
        // PLAYER TEXT"; "count N": the script state the owner sends; "prefab",
        // "instantiate", "destroy" (the last copy); "loglevel N"; "receive
        // PLAYER GROUP 0|1".
        public static void Run(string line)
        {
            string[] parts = line.Split(' ');
            switch (parts[0])
            {
            case "view":
            {
                GameObject gameObject = new GameObject("networked");
                PeerScript script = (PeerScript)gameObject.AddComponentByType(typeof(PeerScript));
                view = (NetworkView)gameObject.AddComponentByType(typeof(NetworkView));
                view.observed = script;
                view.stateSynchronization = StateSyncMode.ReliableDelta;
                view.enabled = false;
                view.enabled = true;
                view.viewID = SceneID(1);
                PeerScript.Print("{\"event\":\"view\"}");
                break;
            }
            case "rpc":
                view.RPC(parts[1], (RPCSendMode)int.Parse(parts[2]), int.Parse(parts[3]));
                PeerScript.Print("{\"event\":\"sent\"}");
                break;
            case "kinds":
                view.RPC("Kinds", RPCSendMode.Others, true, 42, 0.25f, "hi", new Vector3(1, 2, 3), new Quaternion(0, 0, 0, 1),
                         new byte[] { 1, 2, 3, 4, 5 }, new Vector3[] { Vector3.zero, new Vector3(7, 0, 0) });
                PeerScript.Print("{\"event\":\"sent\"}");
                break;
            case "target":
            {
                NetworkPlayer target = new NetworkPlayer();
                object boxed = target;
                typeof(NetworkPlayer).GetField("index", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).SetValue(boxed, int.Parse(parts[2]));
                view.RPCToPlayer(parts[1], (NetworkPlayer)boxed, parts[3]);
                PeerScript.Print("{\"event\":\"sent\"}");
                break;
            }
            case "prefab":
                prefab = new GameObject("prefab");
                prefab.AddComponentByType(typeof(InstantiatedScript));
                ((NetworkView)prefab.AddComponentByType(typeof(NetworkView))).stateSynchronization = StateSyncMode.Off;
                PeerScript.Print("{\"event\":\"prefab\"}");
                break;
            case "instantiate":
            {
                PrintClone(Network.Instantiate(prefab, new Vector3(1, 2, 3), Quaternion.identity, 0));
                break;
            }
            case "doomclones":
                InstantiatedScript.doom = true;
                PeerScript.Print("{\"event\":\"sent\"}");
                break;
            case "destroy":
                Network.DestroyViewID(last.viewID);
                PeerScript.Print("{\"event\":\"sent\"}");
                break;
            case "loglevel":
                Network.logLevel = int.Parse(parts[1]);
                PeerScript.Print("{\"event\":\"sent\"}");
                break;
            case "receive":
            {
                NetworkPlayer player = new NetworkPlayer();
                object boxed = player;
                typeof(NetworkPlayer).GetField("index", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).SetValue(boxed, int.Parse(parts[1]));
                Network.SetReceivingEnabled((NetworkPlayer)boxed, int.Parse(parts[2]), parts[3] == "1");
                PeerScript.Print("{\"event\":\"sent\"}");
                break;
            }
            case "count":
                view.FindComponentTyped<PeerScript>().counter = int.Parse(parts[1]);
                PeerScript.Print("{\"event\":\"counted\"}");
                break;
            }
        }

        static void PrintClone(QortaEngine.Object clone)
        {
            PeerScript.Print("{\"event\":\"sent\",\"clone\":" + (clone == null ? "null" : "1") + "}");
        }

        static NetworkViewID SceneID(int number)
        {
            object boxed = new NetworkViewID();
            Type type = typeof(NetworkViewID);
            System.Reflection.BindingFlags flags = System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance;
            type.GetField("b", flags).SetValue(boxed, number);
            type.GetField("c", flags).SetValue(boxed, 1);
            return (NetworkViewID)boxed;
        }
    }
}
