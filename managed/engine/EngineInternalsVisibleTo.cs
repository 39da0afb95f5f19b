// The engine's own UI assembly reaches the combined state queries it needs in
// its hottest loops; they are not part of the scripting surface.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("QortaEngine.UI")]
