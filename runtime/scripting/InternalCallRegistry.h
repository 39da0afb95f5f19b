// The one way native code registers an internal call: the pair goes to the
// managed runtime's internal-call table, and the name is kept so that the
// registrations can be compared with the methods the assemblies declare.
#pragma once

#include <string>
#include <vector>

// Only while the runtime starts or runs (from the core registrar or a module's
// callback): before the root domain exists nothing is registered and an error
// is printed. Names are "Namespace.Class::Method", nested classes as
// "Namespace.Outer/Inner::Method", optionally followed by "(signature)".
void RegisterInternalCall(const char* name, const void* function);
// Every name registered so far, in the order of first registration.
std::vector<std::string> RegisteredInternalCallNames();
