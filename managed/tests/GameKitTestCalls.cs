// The device's game service as the Game Center tests script it.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static class GameKitTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool LoadFixture(string json);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetPhoto(string playerID, byte[] png);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetAchievementImage(string identifier, byte[] png);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseDevice(bool hasGameKit, string systemVersion);
        // Blocks until every handler the service started so far has run.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void WaitForService();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int QueuedCallbacks();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string PresentedViews();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string Reports();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetService();
    }
}
