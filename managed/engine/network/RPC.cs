// Marks a script method that other peers may call.
using System;

namespace QortaEngine
{
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute {}
}
