// The Managed folder's digest check on any digest text and assembly bytes:
// the first byte is the digest's length, the next that many bytes its text,
// the rest the assembly. The folder check must refuse the assembly exactly
// when its digest does not name it: anything else is a fault, reported by
// aborting.
#include "fuzz/FuzzProcess.h"

#include "runtime/scripting/AssemblyDigest.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const char kAssembly[] = "Fuzz.dll";

std::string Seed(const std::string& digest, const std::string& assembly)
{
    return std::string(1, char(digest.size())) + digest + assembly;
}
} // namespace

void WriteFuzzSeeds()
{
    const std::string assembly = std::string("MZ\x90\0", 4) + std::string(200, '\x11');
    const EngineString digest = AssemblyDigestText(assembly.data(), assembly.size());
    const std::string text(digest.data(), digest.size());
    FuzzSeeds::Add("matching", Seed(text, assembly));
    FuzzSeeds::Add("other-bytes", Seed(text, assembly.substr(0, 100)));
    FuzzSeeds::Add("no-line-break", Seed(text.substr(0, text.size() - 1), assembly));
    FuzzSeeds::Add("upper-case", Seed("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709\n", ""));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const std::string digest = input.TakeBytes(input.Take<uint8_t>());
    const std::string assembly = input.TakeRest();
    WriteScratchFile(std::string(kAssembly) + kAssemblyDigestSuffix, digest.data(), digest.size());
    WriteScratchFile(kAssembly, assembly.data(), assembly.size());
    const bool matches = AssemblyMatchesDigest(digest, assembly.data(), assembly.size());
    const std::vector<EngineString> damaged = FindDamagedAssemblies(ScratchFolder());
    if (matches != damaged.empty() || (!matches && (damaged.size() != 1 || damaged[0] != kAssembly)))
        abort();
    return 0;
}
