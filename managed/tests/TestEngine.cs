// The host's engine as the tests drive it: frames of the player loop, the
// clock the time manager reads, and script components on new game objects.
using System;
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceClock(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern double ClockSeconds();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool RunFrame();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int FrameCount();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern MonoBehaviour AddScriptObject(string name, Type type);

        // A native asynchronous operation that only the tests finish.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern IntPtr NewOperation();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CompleteOperation(IntPtr operation);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int OperationReferences(IntPtr operation);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool OperationHasCallback(IntPtr operation);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DropOperation(IntPtr operation);


        // A native web request that only the tests finish.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern IntPtr NewRequest();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FinishRequest(IntPtr request);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DeleteRequest(IntPtr request);

        // Coroutine records not deleted yet, and managed releases waiting for the main thread.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int LiveCoroutines();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int PendingCoroutineReleases();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CoroutineReleaseQueued(IntPtr record);
        // Game objects and transforms below root (root left out) that have a managed wrapper.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int WrappedObjectsBelow(GameObject root);

        // Device input: key edges, named axes (type 0 reads keys), one finger.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetKeyState(int code, bool down);
        // The pointer position the input manager reports, in screen pixels.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetMousePosition(float x, float y);
        // The build's "usesOnMouseEvents": the player loop sends the scripts' mouse messages.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetUsesOnMouseEvents(bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void NewInputFrame();
        // The input manager's key-name table: 0 for an unknown name, "" for a code without one.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int KeyCodeForName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string NameForKeyCode(int code);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddAxis(string name, float value, int type, int positiveKey);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearAxes();
        // A dynamic font over a font file with its own glyph texture; the engine's
        // own answer for a character; a font's conversion-case setting.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Font NewDynamicFont(string path, int size);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool EngineCharacter(Font font, int character, int size, int style, out Rect vert, out Rect uv, out float advance);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetFontConvertCase(Font font, int value);
        // The screen's size in pixels, giving the size before.
        // A request of the mode waiting for the user, with the modes already granted; 0 clears it.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetUserAuthorizationRequest(int mode, int granted);
        // The built-in resources keep a script for the type under the name (a null type: none).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetBuiltinScript(string name, System.Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetScreenSize(int width, int height, out int oldWidth, out int oldHeight);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FeedTouch(int phase, float x, float y, double timestamp, int taps);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceTouches();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetTouches();
        // A managed handle over a new test operation; operation is the native one.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AsyncOperation WrapNewOperation(out IntPtr operation);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void LogFromWorker(string message);
        // Ends the host at once with exit status 3, the message on the error stream.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EndHostForHang(string message);
        // The display manager's update with these screens connected; screen h
        // has an h x 2h surface, colour buffer h + 1 and depth buffer h + 2.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RebuildDisplays(IntPtr[] screens);
        // The host's screens again after RebuildDisplays.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RestoreDisplays();
        // A build whose level 1 is the named scene, holding one game object "<name> root".
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddLevelToBuild(string name);
        // The shell's URL opening: recorded while on, absent while off.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RecordOpenedUrls(bool record);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string OpenedUrls();
        // The full path of the screenshot waiting for the next present; empty when none.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string PendingScreenshot();
        // Moves the device folders (and so the bundle cache) under root; empty
        // goes back to the default. Gives the root in use before.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string UseDeviceRoot(string root);
        // The builtin MonoBehaviour resource under the name, live with an
        // instance of the script class (the same object on later calls).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object AddBuiltinScriptResource(string name, Type script);
        // The builtin table as before the first AddBuiltinScriptResource (destroy its objects first).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EmptyBuiltinResources();
        // Registers a cached entry of the URL's version in the current cache.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool AddCachedEntry(string url, int version);

        // Web requests answered by the tests (on) or no network back end (off).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseScriptedDownloads(bool on);
        // Bytes for the newest request; finish ends it with the header block given.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AnswerLastDownload(byte[] bytes, string responseHeaders, bool finish);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClaimLastDownloadSize(long bytes);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FailLastDownload(string error);
        // The newest request's headers as sent, "Name: value" a line in name order.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LastRequestHeaders();
        // Null when it had no post data.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern byte[] LastPostData();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int LiveDownloads();
        // Web requests through the player's own back end (the device's URL
        // connections) to the loopback peer, started on first use (on), or no
        // back end at all (off). RunFrame turns the main run loop after the
        // frame, as the player does; TurnRunLoop waits at most seconds for its
        // work, runs one turn and gives the items run.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseNetworkDownloads(bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int TurnRunLoop(double seconds);
        // "http://127.0.0.1:<port>" + pathAndQuery of the peer.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string PeerUrl(string pathAndQuery);
        // What the peer saw since the last call, one request a line:
        // "direct <request line> | Name: value | ... | body=N".
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string PeerSeen();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string PeerScratchFolder();
        // A streamed web container holding one asset bundle, written to path.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool WriteBundleContainer(string path);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void WaitForCacheScan();
        // A new text asset holding the bytes, among the build's resources under the path.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern TextAsset AddTextResource(string path, byte[] bytes);

        // A new active game object named name holding one T, awake and enabled.
        public static T AddScript<T>(string name) where T : MonoBehaviour
        {
            return (T)AddScriptObject(name, typeof(T));
        }

        // Frames with the clock moved by seconds before each.
        public static void Frames(int count, double seconds = 0.02)
        {
            for (int i = 0; i < count; ++i)
            {
                AdvanceClock(seconds);
                RunFrame();
            }
        }
    }

    // Yielded from a coroutine, it waits for the native operation (the host
    // recognises the class by name).
    public class TestOperation
    {
        public IntPtr m_Ptr;
        public TestOperation(IntPtr operation) { m_Ptr = operation; }
    }

    // Yielded from a coroutine, it waits for the native request through the
    // host's completion poll (recognised by name, like TestOperation).
    public class TestRequest
    {
        public IntPtr m_Ptr;
        public TestRequest(IntPtr request) { m_Ptr = request; }
    }
}
