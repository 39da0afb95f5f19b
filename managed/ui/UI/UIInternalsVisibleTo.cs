// The UI system's tests reach its internal test hooks; scripts cannot.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("QortaEngine.UI.Tests")]
