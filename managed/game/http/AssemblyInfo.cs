// The library's tests reach a few internal pieces (the MD5 padding).
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("QorHttp.Tests")]
