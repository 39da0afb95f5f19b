// The engine's managed test assembly reaches the internal layout and GUI
// records directly instead of through reflection.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("QortaEngine.Tests")]
