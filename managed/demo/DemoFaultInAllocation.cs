// The demo's fault inside an allocation (a Data folder built to fault in
// one): on its first update the tour hands the C library's allocator a
// damaged block, as a heap overrun shows itself at a later free. The block is
// too large for the allocator's per-thread cache and fast lists, so the free
// takes the heap's lock before it finds the damage and aborts, the lock still
// held. The player must end at once, naming the signal.
using System;
using System.Runtime.InteropServices;
using QortaEngine;

public class DemoFaultInAllocation : MonoBehaviour
{
    // The C library's own free, also under an allocator that stands in front
    // of it (a sanitizer's).
    [DllImport("libc", EntryPoint = "__libc_free")]
    static extern void LibraryFree(IntPtr block);

    void Update()
    {
        Debug.LogMessage("DemoFaultInAllocation frees a damaged block");
        IntPtr memory = Marshal.AllocHGlobal(0x3000);
        long chunk = (memory.ToInt64() + 15) & ~15L;
        // The chunk's header: the size before it, then its own size (0x1010
        // bytes, the one before it in use); its neighbour says it is free.
        Marshal.WriteInt64(new IntPtr(chunk), 0);
        Marshal.WriteInt64(new IntPtr(chunk + 8), 0x1011);
        Marshal.WriteInt64(new IntPtr(chunk + 0x1010), 0);
        Marshal.WriteInt64(new IntPtr(chunk + 0x1018), 0x20);
        LibraryFree(new IntPtr(chunk + 16));
        Debug.LogMessage("DemoFaultInAllocation: the free came back");
    }
}
