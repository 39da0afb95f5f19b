// Serialized files: the writer's bytes against the format tables written by
// hand, reading back from memory blocks and from files at an offset, the
// header and metadata cases, the object table's operations and object reads.
#include "runtime/serialize/tests/SerializedFileTestSupport.h"

#include <functional>

// Builds small serialized files with the writer, damages or varies them, and compares what a
// stream reports with values worked out by hand. The byte test fixes the layout first, and the
// offsets and patches of the later tests rely on that layout. Most tests then go the same way:
// build the bytes, open them through a memory or file reader, look at the tables, and read objects
// into a slot. Objects that a read makes go to the fixture, which destroys them after the test.
// The console is captured around the step under test, because the log is part of the expected
// result.
QORTA_IMPLEMENT_OBJECT_SERIALIZE(StoredAsset)

namespace
{
const int kTargetInstanceID = 500;
const char* const kExternalPath = "library/other.assets";

// One asset "abc" (local ID 1) whose target is object 42 of the one external file.
std::string SampleFile(SerializedFileWriter& writer, StoredAsset& asset)
{
    writer.AddObject(1, asset);
    int fileID = writer.AddExternalFile(kExternalPath);
    // The mapping must be in place before Build. It turns the asset's target, instance ID 500,
    // into the stored pair file 1, object 42, which the hand-written body expects.
    writer.MapExternalObject(kTargetInstanceID, fileID, 42);
    return writer.Build();
}

// The stored start depends on the format. Format 9 counts it from the data offset, so the first
// object has 0; format 8 has a data offset of 0 and stores 32, the position in the file.
HandBytes SampleMetadata(uint32_t storedStart)
{
    HandBytes metadata;
    // The version string takes 8 bytes with its terminator and three words follow it, the first
    // being build target 9. After a 20-byte header this puts the object count at offset 40.
    metadata.CString("4.6.3f1").Little32(9).Little32(0).Little32(0);
    metadata.Little32(1).Little32(1).Little32(storedStart).Little32(32).Little32(kClassStoredAsset);
    metadata.Little16(kClassStoredAsset).Little16(0);
    metadata.Little32(1).CString("").Little32(0).Little32(0).Little32(0).Little32(0).Little32(0).CString(kExternalPath);
    // The metadata ends with an empty string, a single zero byte. A reader that finds the metadata
    // one byte shorter must refuse the file.
    metadata.CString("");
    return metadata;
}

void PatchBig32(std::string& bytes, size_t offset, uint32_t value)
{
    // Header words are big-endian whatever the byte order of the rest, so the highest byte goes
    // first: the value 10 becomes 00 00 00 0A.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = (char)(uint8_t)(value >> (24 - 8 * i));
}

void PatchLittle32(std::string& bytes, size_t offset, uint32_t value)
{
    // The bytes are copied in the host's order, which matches the little-endian table words on a
    // little-endian host.
    memcpy(&bytes[offset], &value, 4);
}

uint32_t FileSizeWord(const std::string& bytes)
{
    // Each byte passes through uint8_t because char may be signed; a byte of 0x80 would otherwise
    // widen to 0xFFFFFF80 and spoil the higher bytes.
    return ((uint32_t)(uint8_t)bytes[4] << 24) | ((uint32_t)(uint8_t)bytes[5] << 16) | ((uint32_t)(uint8_t)bytes[6] << 8) |
           (uint32_t)(uint8_t)bytes[7];
}

// Where the fields of the first object record lie in a format 9 file with
// the engine's version string and 4-byte local IDs.
const size_t kObjectCountOffset = 40;
// The record begins at 44, right behind the count. Local ID and start take 8 bytes, which leaves
// the size at 52. With 8-byte local IDs this offset would no longer hold.
const size_t kFirstRecordSizeOffset = 52;
// Four 32-bit words (local ID, start, size, class ID) and two 16-bit values make 20 bytes.
const size_t kObjectRecordSize = 20;
} // namespace

TEST_F(SerializedFileTest, WriterStoresTheFormatTablesByteForByte)
{
    StoredAsset* asset = NewAsset("abc", 7, Vector3f(1, 2, 3), kTargetInstanceID);
    HandBytes body;
    // The name is a length of 3, its characters and one zero byte that brings the next field back
    // to a multiple of 4. The sum is 4 + 4 for the name, 4 for the number, 12 for the vector and 8
    // for the reference, 32 in all.
    body.Little32(3).Raw("abc").Raw(std::string(1, '\0')).Little32(7).Float(1).Float(2).Float(3).Little32(1).Little32(42);
    ASSERT_EQ(body.Size(), 32u);

    for (int format : { 9, 8 })
    {
        SCOPED_TRACE(format);
        SerializedFileWriter writer;
        writer.SetFormatVersion(format);
        std::string written = SampleFile(writer, *asset);

        HandBytes expected;
        if (format == 9)
        {
            HandBytes metadata = SampleMetadata(0);
            // The writer starts the data at the next multiple of 16.
            uint32_t dataOffset = (uint32_t)((20 + metadata.Size() + 15) / 16 * 16);
            // The sample's metadata is 91 bytes long, so the data starts at (20 + 91 + 15) / 16 *
            // 16 = 112 and the file size word is 112 + 32 = 144.
            expected.Big32((uint32_t)metadata.Size()).Big32(dataOffset + 32).Big32(9).Big32(dataOffset).Little32(0);
            expected.Raw(metadata.Bytes()).ZerosTo(dataOffset).Raw(body.Bytes());
        }
        else
        {
            HandBytes metadata = SampleMetadata(32);
            // Here the object sits at 32 to 64 and the metadata comes last, behind one zero byte
            // that the metadata size includes. With 91 bytes of metadata the size word is 92 and
            // the file size 64 + 92 = 156.
            expected.Big32((uint32_t)metadata.Size() + 1).Big32(64 + (uint32_t)metadata.Size() + 1).Big32(8).Big32(0);
            expected.Little32(0).ZerosTo(32).Raw(body.Bytes()).Raw(std::string(1, '\0')).Raw(metadata.Bytes());
        }
        EXPECT_EQ(written, expected.Bytes());
    }
}

TEST_F(SerializedFileTest, ReadsObjectsBackFromMemoryBlocksAndFiles)
{
    StoredAsset* asset = NewAsset("abc", 7, Vector3f(1, 2, 3), kTargetInstanceID);
    TemporaryFolder folder;
    struct Case
    {
        int format;
        const char* reader; // "memory", or "file" at the base offset
        size_t baseOffset;
    };
    const Case cases[] = { { 9, "memory", 0 }, { 8, "memory", 0 }, { 9, "file", 0 }, { 8, "file", 0 }, { 9, "file", 48 },
                           { 9, "memory", 102400 - 16 } };
    int instanceID = 2000;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.format << " " << test.reader << " @" << test.baseOffset);
        SerializedFileWriter writer;
        writer.SetFormatVersion(test.format);
        // Foreign bytes stand in front of the file and behind it. The reader must therefore start
        // at the base offset and accept that more data follows than the header's file size names.
        std::string bytes = std::string(test.baseOffset, 'x') + SampleFile(writer, *asset) + "tail";

        AssetFileStream stream;
        MemoryFile memory(bytes);
        bool opened;
        if (std::string(test.reader) == "memory")
            opened = memory.Open(stream, test.baseOffset);
        else
        {
            folder.WriteFile("sample", bytes);
            opened = stream.OpenFile(folder / "sample", nullptr, 7168, 2, 0, test.baseOffset);
        }
        ASSERT_TRUE(opened);
        EXPECT_EQ(stream.GetBuildTarget(), 9);
        EXPECT_EQ(stream.GetFlags(), (uint32_t)kTransferFromSerializedFile);
        ASSERT_EQ(stream.GetObjectTable().size(), 1u);
        // The writer knows nothing of the base offset, so this holds only if the table's start is
        // counted from the beginning of the serialized file and not from the beginning of the
        // surrounding bytes.
        EXPECT_EQ(stream.GetObjectTable()[0].byteStart, writer.LastPlacements()[0].byteStart);
        EXPECT_EQ(stream.GetObjectTable()[0].byteSize, 32u);
        ASSERT_EQ(stream.GetExternalReferences().size(), 1u);
        EXPECT_EQ(stream.GetExternalReferences()[0].pathName, kExternalPath);
        EXPECT_EQ(stream.ClassIdOfObject(1), kClassStoredAsset);

        Object* read = nullptr;
        // Objects from earlier rounds stay alive until TearDown, so each round needs an instance
        // ID of its own: 2002, 2004 and so on.
        instanceID += 2;
        ConsoleCapture console;
        stream.ReadObject(1, instanceID, kCreateObjectDefault, true, &read);
        EXPECT_EQ(console.Finish(), "");
        // Keep hands null straight back, so the assertion still sees a failed read, while a real
        // object is listed for destruction before a later check can fail.
        ASSERT_NE(Keep(read), nullptr);
        StoredAsset* copy = static_cast<StoredAsset*>(read);
        EXPECT_EQ(copy->GetInstanceID(), instanceID);
        EXPECT_EQ(Object::InstanceIDToObjectNoLock(instanceID), copy);
        EXPECT_TRUE(copy->IsPersistent());
        EXPECT_STREQ(copy->GetObjectName(), "abc");
        EXPECT_EQ(copy->m_Count, 7);
        EXPECT_EQ(copy->m_Position, Vector3f(1, 2, 3));
        // The file stores file 1 and object 42, which the test persistence turns into 1000 + 84 =
        // 1084. The original 500 never reaches the file.
        EXPECT_EQ(copy->m_Target.GetInstanceID(), 1000 + 2 * 42) << "references go through the persistence";
    }
}

TEST_F(SerializedFileTest, HeaderAndMetadataCases)
{
    StoredAsset* asset = NewAsset("abc", 7, Vector3f(1, 2, 3));
    // A file from the writer, as the case's settings make it.
    auto written = [&](std::function<void(SerializedFileWriter&)> configure, bool withObject = true) {
        SerializedFileWriter writer;
        // The settings run before object 1 is added, so a configuration that adds objects of its
        // own puts them into the writer first.
        configure(writer);
        if (withObject)
            writer.AddObject(1, *asset);
        writer.AddExternalFile(kExternalPath);
        return writer.Build();
    };
    auto valid = [&]() { return written([](SerializedFileWriter&) {}); };
    // Two objects, local IDs 1 and 2, whose second record's ID is then patched.
    auto twoObjects = [&](uint32_t secondLocalID) {
        std::string bytes = written([&](SerializedFileWriter& w) { w.AddObject(2, *asset); });
        // The second record's ID lies at 40 + 4 + 20 = 64. Object 2 was added before object 1, yet
        // its record is the second one, because the writer orders the table by local ID. Patching
        // in 0 breaks the order, 1 makes a duplicate, and 2 leaves the file as it was.
        PatchLittle32(bytes, kObjectCountOffset + 4 + kObjectRecordSize, secondLocalID);
        return bytes;
    };
    // A stream opened from memory blocks has no path, and its messages call it 'none'.
    const std::string unsorted = "The object table of file 'none' is not sorted by local ID; the file is refused.";
    auto patched = [&](std::function<void(std::string&)> patch) {
        std::string bytes = valid();
        patch(bytes);
        return bytes;
    };
    const std::string corrupted = "Failed to read file 'none' because it is corrupted.";

    struct Case
    {
        const char* name;
        std::string bytes;
        bool opens;
        std::string message; // expected in the log; empty: nothing is logged
        uint32_t flags = 0;
    };
    // The header patches use these offsets: 0 for the metadata size, 4 for the file size, 8 for
    // the format, 12 for the data offset and 16 for the byte-order byte. Most limits are tested
    // one step past the last valid value: the only object is 32 bytes long and ends the file, so a
    // size of 33 must already be refused.
    const Case cases[] = {
        { "19 bytes", valid().substr(0, 19), false, corrupted },
        { "format 1", patched([](std::string& b) { PatchBig32(b, 8, 1); }), false, corrupted },
        { "format 10", patched([](std::string& b) { PatchBig32(b, 8, 10); }), false, corrupted },
        { "data offset past the end", patched([](std::string& b) { PatchBig32(b, 12, FileSizeWord(b) + 1); }), false, corrupted },
        { "file size past the reader", patched([](std::string& b) { PatchBig32(b, 4, FileSizeWord(b) + 1); }), false, corrupted },
        { "metadata past the file", patched([](std::string& b) { PatchBig32(b, 0, FileSizeWord(b)); }), false, corrupted },
        { "metadata size word all ones", patched([](std::string& b) { PatchBig32(b, 0, 0xFFFFFFFF); }), false, corrupted },
        { "endianness byte 2", patched([](std::string& b) { b[16] = 2; }), false, corrupted },
        { "format 9", valid(), true, "" },
        { "format 8: metadata at the end", written([](SerializedFileWriter& w) { w.SetFormatVersion(8); }), true, "" },
        { "format 8 without metadata", patched([](std::string& b) { PatchBig32(b, 8, 8), PatchBig32(b, 0, 0); }), false, corrupted },
        { "engine version off in its last character",
          written([](SerializedFileWriter& w) { w.SetEngineVersion("4.6.3f2"); }), false,
          "Invalid serialized file version. File: \"none\". Expected version: 4.6.3f1. Actual version: 4.6.3f2." },
        { "exactly 1 after a line break", written([](SerializedFileWriter& w) { w.SetEngineVersion("5.0.0b\n1"); }), true, "" },
        { "other text after a line break", written([](SerializedFileWriter& w) { w.SetEngineVersion("4.6.3f1\n12"); }),
          false, "Invalid serialized file version." },
        { "built-in resources skip the version check", written([](SerializedFileWriter& w) { w.SetEngineVersion("old"); }),
          true, "", kTransferBuiltinResourceFile },
        { "empty table with any version",
          written([](SerializedFileWriter& w) { w.SetEngineVersion("old"); }, false), true, "" },
        { "format 6 holds no version string", written([](SerializedFileWriter& w) { w.SetFormatVersion(6); }), false,
          "Actual version: ." },
        { "build target 13", written([](SerializedFileWriter& w) { w.SetBuildTarget(13); }), false,
          "File's Build target is: 13\n" },
        { "type-tree word", written([](SerializedFileWriter& w) { w.SetTypeTreeWord(1); }), false,
          "The file 'none' contains typetrees, which this player can not read; the file is refused." },
        { "object table in order", twoObjects(2), true, "" },
        { "object table out of order", twoObjects(0), false, unsorted },
        { "a local ID twice", twoObjects(1), false, unsorted },
        { "big-endian file with objects", written([](SerializedFileWriter& w) { w.SetBigEndian(true); }), false,
          "The file 'none' is stored in the other byte order; its objects can not be read." },
        { "big-endian build target 13",
          written([](SerializedFileWriter& w) { w.SetBigEndian(true), w.SetBuildTarget(13); }), false,
          "File's Build target is: 13\n" },
        { "big-endian file of references only", written([](SerializedFileWriter& w) { w.SetBigEndian(true); }, false),
          true, "" },
        { "big-endian format 8 file of references only",
          written([](SerializedFileWriter& w) { w.SetBigEndian(true), w.SetFormatVersion(8); }, false), true, "" },
        { "record one byte past the data",
          patched([](std::string& b) { PatchLittle32(b, kFirstRecordSizeOffset, 33); }), false, corrupted },
        { "object count beyond the metadata",
          patched([](std::string& b) { PatchLittle32(b, kObjectCountOffset, 0x7FFFFFFF); }), false, corrupted },
        { "negative object count", patched([](std::string& b) { PatchLittle32(b, kObjectCountOffset, 0xFFFFFFFF); }),
          false, corrupted },
        { "metadata cut before its trailing string", patched([](std::string& b) {
              // Only the low 16 bits of the size word are read, which is enough while the metadata
              // stays below 65536 bytes. The sample's 91 becomes 90, so just the trailing empty
              // string falls outside.
              uint32_t size = ((uint32_t)(uint8_t)b[2] << 8) | (uint8_t)b[3];
              PatchBig32(b, 0, size - 1);
          }),
          false, corrupted },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        AssetFileStream stream;
        MemoryFile memory(test.bytes);
        // The capture begins only now, so the log holds what opening the file prints and nothing
        // from building it.
        ConsoleCapture console;
        bool opened = memory.Open(stream, 0, test.flags);
        std::string log = console.Finish();
        EXPECT_EQ(opened, test.opens);
        // An empty message demands silence, for every case that opens. Otherwise the message need
        // only occur somewhere in the log, so a case may name just the part that matters.
        if (test.message.empty())
        {
            EXPECT_EQ(log, "");
        }
        else
        {
            EXPECT_NE(log.find(test.message), std::string::npos) << log;
        }
        // A refused file is named once, whatever refused it.
        if (!opened)
        {
            size_t named = 0;
            for (size_t at = log.find(corrupted); at != std::string::npos; at = log.find(corrupted, at + 1))
                ++named;
            EXPECT_LE(named, 1u) << log;
        }
        if (!opened)
        {
            // A refusal may come after part of the metadata was parsed; none of those entries may
            // stay behind in the stream.
            EXPECT_TRUE(stream.GetObjectTable().empty() && stream.GetExternalReferences().empty());
        }
        // The case is chosen by its name, so renaming the two cases of references only would
        // silently drop these checks. Such files open although their byte order is foreign,
        // because they hold no object bodies to read.
        if (opened && std::string(test.name).find("references only") != std::string::npos)
        {
            EXPECT_TRUE(stream.IsOtherByteOrder());
            EXPECT_NE(stream.GetFlags() & kTransferOtherByteOrder, 0u);
            ASSERT_EQ(stream.GetExternalReferences().size(), 1u);
            EXPECT_EQ(stream.GetExternalReferences()[0].pathName, kExternalPath);
        }
    }
}

TEST_F(SerializedFileTest, ObjectTableEntriesAndMarks)
{
    SerializedFileWriter writer;
    writer.SetLongLocalIDs(true);
    // The ID needs more than 32 bits; its low half is 13. It is added first and must still come
    // last in the table, behind 7, 9 and 11.
    writer.AddObjectBytes((1ll << 32) | 13, 1012, Words({ 0 }));
    // The last argument sets the destroyed mark, so the object has a record and bytes in the file
    // but counts as absent.
    writer.AddObjectBytes(7, kClassStoredAsset, Words({ 0 }), 1);
    writer.AddObjectBytes(9, kClassStoredAsset, Words({ 0 }));
    writer.AddObjectBytes(11, kClassNamedObject, Words({ 0 }));
    uint32_t guid[4] = { 0x01020304, 5, 6, 0xA0B0C0D0 };
    writer.AddExternalFile(kExternalPath, 3, guid);
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        writer.SetBigEndian(bigEndian);
        AssetFileStream stream;
        MemoryFile memory(writer.Build());
        ConsoleCapture console;
        bool opened = memory.Open(stream);
        console.Finish();
        if (bigEndian)
        {
            // Only the metadata can be read; it must have parsed swapped to reach the byte-order refusal.
            EXPECT_FALSE(opened);
            EXPECT_NE(console.Finish().find("other byte order"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(opened);
        // This is a reference to the stream's own table, so the checks after MarkDestroyed see the
        // entry it adds.
        const AssetFileStream::ObjectTable& table = stream.GetObjectTable();
        ASSERT_EQ(table.size(), 4u);
        EXPECT_EQ(table[3].localID, 13) << "the low half of an 8-byte ID";
        // The file stores class 1012, and the table must show 1011 for the class as well as for
        // the type.
        EXPECT_EQ(table[3].classID, 1011);
        EXPECT_EQ(table[3].typeID, 1011);
        EXPECT_EQ(stream.GetExternalReferences()[0].type, 3);
        EXPECT_EQ(memcmp(stream.GetExternalReferences()[0].guid, guid, sizeof(guid)), 0);

        EXPECT_TRUE(stream.ObjectExists(13));
        EXPECT_FALSE(stream.ObjectExists(7)) << "destroyed mark";
        EXPECT_FALSE(stream.ObjectExists(8));
        EXPECT_EQ(stream.ClassIdOfObject(8), kClassIDNone);
        Object* none = nullptr;
        // An entry marked as destroyed is not read, even though its bytes are there; the slot
        // stays null.
        stream.ReadObject(7, 3000, kCreateObjectDefault, true, &none);
        EXPECT_EQ(none, nullptr);

        std::vector<int32_t> creatable;
        stream.CollectCreatableObjects(creatable);
        EXPECT_EQ(creatable, std::vector<int32_t>({ 9 })) << "1011 is unknown, 7 destroyed, NamedObject abstract";

        EXPECT_EQ(stream.HighestLocalID(), 13);
        EXPECT_FALSE(stream.IsDirty());
        // ID 6 has no entry, so the call returns false, but it still enters one with the mark and
        // makes the stream dirty. ID 9 has an entry, which is marked in place, so the table grows
        // only from 4 to 5.
        EXPECT_FALSE(stream.MarkDestroyed(6));
        EXPECT_TRUE(stream.IsDirty());
        EXPECT_TRUE(stream.MarkDestroyed(9));
        ASSERT_EQ(table.size(), 5u);
        EXPECT_EQ(table[0].localID, 6) << "entered in sorted position";
        EXPECT_FALSE(stream.ObjectExists(6));
        EXPECT_FALSE(stream.ObjectExists(9));
        // External files are numbered from 1 in references, as 0 stands for no external file. The
        // second one is therefore file 2 but sits at index 1 of the list.
        EXPECT_EQ(stream.AddExternalReference("more.assets"), 2);
        EXPECT_EQ(stream.GetExternalReferences()[1].pathName, "more.assets");
    }
}

TEST_F(SerializedFileTest, ObjectReadsReportWhatDoesNotFit)
{
    StoredAsset* asset = NewAsset("abc", 7, Vector3f(1, 2, 3));
    SerializedFileWriter bodies;
    // This writer only turns the asset into body bytes; the file itself comes from another one,
    // which takes the bytes as they are given and so can store bodies of the wrong length.
    std::string body = bodies.WriteBody(*asset);
    ASSERT_EQ(body.size(), 32u);

    SerializedFileWriter writer;
    // Four bytes too many: the read uses 32 of 36, and the object is still made.
    writer.AddObjectBytes(1, kClassStoredAsset, body + Words({ 0 }));
    // The last four bytes, the object number of the reference, are cut off. The read runs past the
    // end but must still deliver an object.
    writer.AddObjectBytes(2, kClassStoredAsset, body.substr(0, 28));
    // No class is registered under 230, so no object can be made and the slot stays null.
    writer.AddObjectBytes(3, 230, body);
    writer.AddObjectBytes(4, kClassStoredAsset, body);
    std::string bytes = writer.Build();

    struct Case
    {
        int32_t localID;
        uint32_t flags;
        bool made;
        std::string message;
    };
    const Case cases[] = {
        { 1, 0, true, "Mismatched serialization in the builtin class 'StoredAsset'. (Read 32 bytes but expected 36 bytes)" },
        { 2, 0, true, "[Position out of bounds! " },
        { 3, 0, false, "Could not produce class with ID 230" },
        { 4, 0, true, "" },
        { 4, kTransferBuiltinResourceFile, true, "" },
    };
    int instanceID = 4000;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.localID << " flags " << test.flags);
        // The flags are given when a file is opened, so each case opens the same bytes in a new
        // stream.
        AssetFileStream stream;
        MemoryFile memory(bytes);
        ASSERT_TRUE(memory.Open(stream, 0, test.flags));
        Object* read = nullptr;
        ConsoleCapture console;
        // The fourth argument is false here, and the object must then not be persistent; the reads
        // that pass true expect the opposite.
        stream.ReadObject(test.localID, instanceID += 2, kCreateObjectDefault, false, &read);
        std::string log = console.Finish();
        EXPECT_EQ(Keep(read) != nullptr, test.made);
        if (test.message.empty())
        {
            EXPECT_EQ(log, "");
        }
        else
        {
            EXPECT_NE(log.find(test.message), std::string::npos) << log;
        }
        if (read != nullptr)
        {
            EXPECT_FALSE(read->IsPersistent());
            // The number lies at bytes 8 to 12 of the body, in front of the cut at 28, so even the
            // shortened object must hold 7.
            EXPECT_EQ(static_cast<StoredAsset*>(read)->m_Count, 7);
            EXPECT_EQ(read->GetHideFlags(), test.flags != 0 ? 0xF : 0) << "built-in resources are hidden";
        }
    }

    // An object already in the slot is read into, not replaced.
    AssetFileStream stream;
    MemoryFile memory(bytes);
    ASSERT_TRUE(memory.Open(stream));
    StoredAsset* existing = NewAsset("old", 1, Vector3f());
    // The fixture already owns this object. Passing the slot to Keep after the read would list it
    // twice and destroy it twice.
    Object* slot = existing;
    stream.ReadObject(4, 0, kCreateObjectDefault, true, &slot);
    EXPECT_EQ(slot, existing);
    EXPECT_STREQ(existing->GetObjectName(), "abc");
}

namespace
{
const ClassID kClassTableShifter = 232;

// An asset whose read runs a hook, as a body that loads or destroys other
// objects of its file would.
class TableShifter : public NamedObject
{
public:
    TableShifter(MemoryLabel label, int mode) : NamedObject(label, mode) {}
    int DynamicClassID() const override { return kClassTableShifter; }
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassTableShifter, kClassNamedObject, NamedObject::RegisterClass, "TableShifter",
                              sizeof(TableShifter), ProduceObject<TableShifter>, false);
    }

    QORTA_DECLARE_OBJECT_SERIALIZE(TableShifter)

    int32_t m_Value = 0;
    // The hook is static because the object under test is created inside ReadObject, where no test
    // can reach it beforehand. It runs for every read of this class until it is cleared.
    static inline std::function<void()> s_OnRead;
};

template<class TransferFunction>
void TableShifter::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Writing the object into the file must not run the hook. During a read it runs between the
    // name and the value, so the value is read after the table has moved.
    if constexpr (TransferFunction::kIsReading)
        if (s_OnRead)
            s_OnRead();
    transfer.Transfer(m_Value, "m_Value");
}
} // namespace

QORTA_IMPLEMENT_OBJECT_SERIALIZE(TableShifter)

TEST_F(SerializedFileTest, AnObjectReadWhileTheTableMovesKeepsItsEntry)
{
    // The fixture registers only the stored asset's class, so this one must be known before an
    // object of it is created here or by the read.
    TableShifter::RegisterClass();
    StoredAsset* asset = NewAsset("abc", 7, Vector3f(1, 2, 3));
    TableShifter* shifter = static_cast<TableShifter*>(Keep(Object::CreateByClassID(kClassTableShifter, 0, kMemBaseObject, 0)));
    shifter->m_Value = 9;
    SerializedFileWriter writer;
    writer.AddObject(2, *asset);
    writer.AddObject(4, *shifter);
    AssetFileStream stream;
    MemoryFile memory(writer.Build());
    ASSERT_TRUE(memory.Open(stream));
    // The test needs two different sizes. If they were equal, a read that compared itself with the
    // neighbour's entry would go unnoticed.
    ASSERT_NE(stream.GetObjectTable()[0].byteSize, stream.GetObjectTable()[1].byteSize);
    // Room in the table, so that an entry made in front of the one being read
    // shifts it in place (a growth would move it instead).
    stream.MarkDestroyed(100);

    // The table goes from 2, 4, 100 to 1, 2, 4, 100 in the middle of the read. The place that held
    // entry 4 now holds entry 2, so a reference kept across the hook would give the wrong size and
    // log a mismatch.
    TableShifter::s_OnRead = [&stream] { stream.MarkDestroyed(1); };
    Object* read = nullptr;
    ConsoleCapture console;
    stream.ReadObject(4, 5000, kCreateObjectDefault, false, &read);
    std::string log = console.Finish();
    // The hook refers to the local stream, so it is cleared before the assertion below can leave
    // the test early.
    TableShifter::s_OnRead = nullptr;
    ASSERT_NE(Keep(read), nullptr);
    EXPECT_EQ(static_cast<TableShifter*>(read)->m_Value, 9);
    EXPECT_EQ(log, "") << "the object's own entry decides whether all of it was read";
    // The entries are 2 and 4 from the file, and 100 and 1 from the two marks.
    EXPECT_EQ(stream.GetObjectTable().size(), 4u);
}
