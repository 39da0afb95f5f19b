// The digest that the data builder writes beside each managed assembly, and
// the check of a Managed folder against them: the runtime's metadata loader
// ends the process on some damage instead of failing the load, so a damaged
// assembly must be refused before the runtime reads any of it.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <string_view>
#include <vector>

// "<assembly file name>.digest" holds the assembly's SHA-1 as 40 lower-case
// hexadecimal digits and a line break.
inline constexpr char kAssemblyDigestSuffix[] = ".digest";
// The file names of the Managed folder's assemblies end in this.
inline constexpr char kAssemblySuffix[] = ".dll";

EngineString AssemblyDigestText(const void* bytes, size_t size);
// Whether the text is a digest in that form and names exactly these bytes.
bool AssemblyMatchesDigest(std::string_view digestText, const void* bytes, size_t size);

// The file names of the folder's assemblies that their digest does not
// describe: other bytes, or a digest that is not one. A digest whose assembly
// is gone is not checked.
std::vector<EngineString> FindDamagedAssemblies(std::string_view folder);
// The file names of the folder's assemblies (".dll") without a digest, when
// the folder holds any digest: a digest lost from a recorded folder leaves
// its assembly unvouched for. A folder without digests (written before them,
// or one a host assembles itself) has none.
std::vector<EngineString> FindUndigestedAssemblies(std::string_view folder);
