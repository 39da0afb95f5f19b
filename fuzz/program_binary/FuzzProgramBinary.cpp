// The program binary cache file, as a crash, a full disk or another driver
// version may leave it. Reading must refuse exactly the files too short for
// the format word and otherwise give that word and every following byte;
// writing the result back must give the same file. Anything else is a fault,
// reported by aborting.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/files/WholeFile.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"

#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void Fault(const char* what, size_t size)
{
    fprintf(stderr, "program binary fault: %s (file of %zu bytes)\n", what, size);
    abort();
}
} // namespace

void WriteFuzzSeeds()
{
    struct Seed
    {
        const char* name;
        uint32_t format;
        std::string bytes;
    };
    // Mesa's format number, a vendor's, and driver payloads of a few shapes.
    const Seed seeds[] = {
        {"mesa", 0x8741u + 1, std::string("\x00\x01\x02\x03 program", 12)},
        {"vendor", 0x8D64u, std::string(300, '\xA5')},
        {"empty-payload", 1, std::string()},
    };
    for (const Seed& seed : seeds)
    {
        const std::string path = ScratchFolder() + "/" + seed.name;
        if (!WriteProgramBinaryFile(path, seed.format, seed.bytes.data(), seed.bytes.size()))
            Fault("seed not written", seed.bytes.size());
        EngineString contents;
        ReadWholeFileToString(path, contents);
        FuzzSeeds::Add(seed.name, std::string(contents.data(), contents.size()));
    }
    FuzzSeeds::Add("three-bytes", std::string("\x01\x02\x03", 3));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string path = WriteScratchFile("binary", bytes, size);
    ProgramBinary binary;
    const bool read = ReadProgramBinaryFile(path, binary);
    if (read != (size >= 4))
        Fault("refused a whole file or took a short one", size);
    if (!read)
        return 0;
    uint32_t format = 0;
    memcpy(&format, bytes, 4);
    if (binary.format != format || binary.bytes.size() != size - 4 ||
        memcmp(binary.bytes.data(), bytes + 4, size - 4) != 0)
        Fault("format word or payload differs", size);

    const std::string copy = ScratchFolder() + "/binary-copy";
    if (!WriteProgramBinaryFile(copy, binary.format, binary.bytes.data(), binary.bytes.size()))
        Fault("not written back", size);
    EngineString written;
    if (!ReadWholeFileToString(copy, written) || written.size() != size || memcmp(written.data(), bytes, size) != 0)
        Fault("written back differently", size);
    return 0;
}
