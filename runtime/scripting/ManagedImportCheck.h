// Compares what the managed assemblies expect of native code with what native
// code registered, in both directions where both directions mean something:
// - every internal-call method (a method without a body, bound by name) has a
//   registered function, and every registered internal-call name a method;
// - every [DllImport("__Internal")] import has a registered symbol.
// Registered symbols need no import: plug-ins register entry points for
// managed libraries that a game may not ship, so a symbol without an import
// is no fault. Imports of other libraries (the system's) are not ours to check.
//
// The assemblies are read through the runtime's metadata tables, so the
// runtime must be running; nothing is loaded into a domain.
#pragma once

#include <string>
#include <vector>

struct NativeRegistrations
{
    std::vector<std::string> internalCalls;  // "Namespace.Class::Method", maybe with "(signature)"
    std::vector<std::string> pinvokeSymbols;
};

// What the internal-call registry and the "__Internal" symbol table hold now.
NativeRegistrations CurrentNativeRegistrations();

// The ".dll" files of a Managed folder, sorted by name.
std::vector<std::string> AssembliesInFolder(const std::string& folder);

// One line per missing entry, naming it (and the assembly and method that
// expect it); empty when the assemblies and the registrations agree. An
// assembly that cannot be read is a line of its own.
std::vector<std::string> CheckManagedImports(const std::vector<std::string>& assemblyPaths,
                                             const NativeRegistrations& registrations);
