// Corrupt serialized files: every truncation and every single-bit flip of
// valid files either fails the opening or opens a file whose every object
// range lies inside the data; reading every object then completes.
#include "runtime/serialize/tests/CorruptionSweep.h"
#include "runtime/serialize/tests/SerializedFileTestSupport.h"
#include "runtime/transfer/FileCacherRead.h"

namespace
{
// Opens, checks the table's ranges and reads every entry; returns whether it opened.
bool OpenAndReadEverything(AssetFileStream& stream, bool opened, size_t fileLength)
{
    // A refused file ends the check here; what a refusal must leave in the stream is tested
    // elsewhere.
    if (!opened)
        return false;
    int instanceID = 6000;
    for (const SerializedObjectEntry& entry : stream.GetObjectTable())
    {
        // The sum is widened to 64 bits before the addition. In 32 bits a corrupt start of
        // 0xFFFFFFF0 with size 0x20 would wrap to 0x10 and pass.
        EXPECT_LE((uint64_t)entry.byteStart + entry.byteSize, fileLength) << "local ID " << entry.localID;
        Object* object = nullptr;
        stream.ReadObject(entry.localID, instanceID += 2, kCreateObjectDefault, true, &object);
        DestroyObjectNoChecks(object);
    }
    std::vector<int32_t> creatable;
    // The list is not compared with anything: a flipped class ID may change it, so only the
    // completed walk counts.
    stream.CollectCreatableObjects(creatable);
    return true;
}
} // namespace

TEST_F(SerializedFileTest, CorruptFilesNeverCrash)
{
    // The three assets differ in name length and target: no target, another asset, and ID 900,
    // which the writer maps to object 17 of an external file.
    StoredAsset* first = NewAsset("first", 1, Vector3f(1, 2, 3));
    StoredAsset* second = NewAsset("a longer second name", 2, Vector3f(4, 5, 6), first->GetInstanceID());
    StoredAsset* third = NewAsset("", 3, Vector3f(7, 8, 9), 900);
    TemporaryFolder folder;

    // Format 9 keeps its metadata in front of the objects and format 8 behind them, so the same
    // damage hits different parts.
    for (int format : { 9, 8 })
    {
        SerializedFileWriter writer;
        writer.SetFormatVersion(format);
        writer.AddObject(1, *first);
        writer.AddObject(2, *second);
        writer.AddObject(4, *third);
        writer.MapExternalObject(900, writer.AddExternalFile("library/a.assets"), 17);
        writer.AddExternalFile("library/b.assets");
        const std::string valid = writer.Build();

        int opened = 0;
        SweepCorruptions(valid, [&](const std::string& bytes, const std::string& what) {
            SCOPED_TRACE(testing::Message() << "format " << format << " " << what);
            ConsoleCapture console;
            AssetFileStream stream;
            MemoryFile memory(bytes);
            bool cut = bytes.size() < valid.size();
            bool read = OpenAndReadEverything(stream, memory.Open(stream), bytes.size());
            if (cut)
            {
                EXPECT_FALSE(read);
                // Cut lengths divisible by 7, such as 14 and 21, also go through a file on disk,
                // so OpenFile's way of reading must refuse them too.
                if (bytes.size() % 7 == 0)
                {
                    folder.WriteFile("cut", bytes);
                    AssetFileStream fileStream;
                    EXPECT_FALSE(fileStream.OpenFile(folder / "cut", nullptr, 7168, 2, 0, 0));
                }
            }
            else
                opened += read ? 1 : 0;
        });
        // Without this check the sweep would also pass if every damaged file were refused and no
        // object were ever read.
        EXPECT_GT(opened, 0) << "flips inside object bodies leave the file readable";
    }
}
