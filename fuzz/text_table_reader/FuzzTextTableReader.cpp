// The UI kit's text bytes reader and text table on a text asset's bytes, in
// the embedded managed runtime: TextTableReaderFuzz.cs reads each input as
// lines, key=value lines and CSV records into the table, and lets no
// exception through.
//
// Seeds: the reader's edge cases, and the game's own table as the data
// builder writes it.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"
#include "tools/databuilder/DataFolderBuilder.h"


namespace
{
void Start() { StartManagedFuzzHarness(QORTA_TEXT_TABLE_FUZZ_DATA, "TextTableReaderFuzz.dll", "TextTableReaderFuzz"); }
} // namespace

void WriteFuzzSeeds()
{
    Start();
    WriteManagedFuzzSeeds("text");
    FuzzSeeds::Add("game_texts", DataFolderGameTexts::Csv());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    RunManagedFuzzInput(data, size);
    return 0;
}
