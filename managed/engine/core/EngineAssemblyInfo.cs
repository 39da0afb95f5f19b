// The engine's managed test assembly reaches the internal layout and GUI
// records directly instead of through reflection; the web library's tests put
// a recorder in the internal GUI matrix slots.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("QortaEngine.Tests")]
[assembly: InternalsVisibleTo("QorHttp.Tests")]
