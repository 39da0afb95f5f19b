// The internal call of the GUI's fixed settings.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed partial class GUISettings
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashSpeed();
    }
}
