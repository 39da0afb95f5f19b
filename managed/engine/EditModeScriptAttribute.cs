// Marks a script class that also runs outside play mode.
using System;

namespace QortaEngine
{
    public sealed class EditModeScriptAttribute : Attribute {}
}
