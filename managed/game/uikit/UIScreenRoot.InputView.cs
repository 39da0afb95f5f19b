// What the UI camera needs of the screen roots before their own broadcasts
// land: one message to every live root and everything below it.
using QortaEngine;

public partial class UIScreenRoot
{
    public static void BroadcastToUI(string message)
    {
        for (int i = 0; i < allRoots.count; ++i)
        {
            UIScreenRoot root = allRoots.items[i];
            if (root)
                root.gameObject.BroadcastMessage(message, null, SendMessageOptions.DontRequireReceiver);
        }
    }
}
