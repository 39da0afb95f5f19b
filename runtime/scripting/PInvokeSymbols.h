// The native entry points that managed code imports with
// [DllImport("__Internal")]: a table of (symbol name, address) that such an
// import is bound against on its first call. The application and its plug-ins
// register their entry points at process start, before any managed code runs.
#pragma once

#include <string>
#include <vector>

// Enters or replaces the symbol. An import that was already bound keeps the
// address it was bound to; a replacement reaches only imports bound later.
void RegisterPInvokeSymbol(const char* name, const void* address);
// Null for a name that was never registered.
const void* FindPInvokeSymbol(const char* name);
// In the order of their first registration.
std::vector<std::string> RegisteredPInvokeSymbolNames();

// Makes "__Internal" imports resolve through this table (and only through it).
// Safe to call more than once, and before or after the runtime starts.
void InstallPInvokeSymbolResolver();
