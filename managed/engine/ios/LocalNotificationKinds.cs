// What local notifications may do, as the device's bits.
using System;

namespace QortaEngine
{
    [Flags]
    public enum LocalNotificationKinds
    {
        None = 0,
        Badge = 1,
        Sound = 2,
        Alert = 4,
    }
}
