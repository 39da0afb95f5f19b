// The read and write passes over one body: stored bytes of each kind of
// field, round trips across block sizes, stored references, corrupt counts,
// arrays kept in resource images and the reference remap pass.
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
struct Inner
{
    int16_t m_Small = 0;
    EngineString m_Label;
    static const char* GetTypeString() { return "Inner"; }
    // One template body serves reading, writing and remapping, so the order of the calls is the
    // stored order. A change here changes every pass at once.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Small, "m_Small");
        // The two bytes of m_Small are followed by two of padding, so the label's count starts on
        // a multiple of 4 again.
        transfer.AlignTo4();
        transfer.Transfer(m_Label, "m_Label");
    }
    bool operator==(const Inner& other) const { return m_Small == other.m_Small && m_Label == other.m_Label; }
    bool operator<(const Inner& other) const { return m_Small < other.m_Small; }
};

struct AllKinds
{
    bool m_Bool = false;
    int8_t m_SInt8 = 0;
    uint8_t m_UInt8 = 0;
    int16_t m_SInt16 = 0;
    uint16_t m_UInt16 = 0;
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    float m_Float = 0;
    double m_Double = 0;
    int64_t m_SInt64 = 0;
    uint64_t m_UInt64 = 0;
    EngineString m_Empty;
    EngineString m_Text;
    std::vector<uint8_t> m_Bytes;
    std::vector<float> m_Floats;
    std::vector<EngineString> m_Names;
    std::vector<Inner> m_Inners;
    std::map<int32_t, EngineString> m_Map;
    std::set<int32_t> m_Set;
    PPtr<Object> m_Reference;
    std::vector<PPtr<Object>> m_References;

    static const char* GetTypeString() { return "AllKinds"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The three one-byte fields are followed by wider ones with no AlignTo4 call between them,
        // so this body does nothing to put those on their natural boundaries. With small blocks,
        // that lets a field be split between two of them.
        transfer.Transfer(m_Bool, "m_Bool");
        transfer.Transfer(m_SInt8, "m_SInt8");
        transfer.Transfer(m_UInt8, "m_UInt8");
        transfer.Transfer(m_SInt16, "m_SInt16");
        transfer.Transfer(m_UInt16, "m_UInt16");
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_UInt, "m_UInt");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_SInt64, "m_SInt64");
        transfer.Transfer(m_UInt64, "m_UInt64");
        transfer.Transfer(m_Empty, "m_Empty");
        transfer.Transfer(m_Text, "m_Text");
        transfer.Transfer(m_Bytes, "m_Bytes");
        // Byte elements can end anywhere: a count and three bytes take 7. Unlike a string, which
        // stores its own padding, a byte array needs this call to bring the next field back to a
        // multiple of 4.
        transfer.AlignTo4();
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Map, "m_Map");
        transfer.Transfer(m_Set, "m_Set");
        transfer.Transfer(m_Reference, "m_Reference");
        transfer.Transfer(m_References, "m_References", kStrongReferenceMeta);
    }
};

// The values are picked to show lost width or sign: 60000 and 4000000000 do not fit the signed
// types of their size, and 1 << 63 sets just the top bit. The names have 0, 1, 4 and 7 characters,
// which need 0, 3, 0 and 1 bytes of padding. m_Empty is left unset, so an empty string sits
// between other fields.
AllKinds FilledSample()
{
    AllKinds sample;
    sample.m_Bool = true;
    sample.m_SInt8 = -5;
    sample.m_UInt8 = 250;
    sample.m_SInt16 = -30000;
    sample.m_UInt16 = 60000;
    sample.m_Int = -123456789;
    sample.m_UInt = 4000000000u;
    sample.m_Float = 1.5f;
    sample.m_Double = -2.25e100;
    sample.m_SInt64 = -(1ll << 40);
    sample.m_UInt64 = 1ull << 63;
    sample.m_Text = "a text that is longer than one small block";
    sample.m_Bytes = { 1, 2, 3 };
    sample.m_Floats = { 0.5f, 1e-3f, -7.0f, 1e30f, 3.0f };
    sample.m_Names = { "", "x", "four", "seven.." };
    sample.m_Inners = { Inner{ 7, "seven" }, Inner{ -1, "" } };
    sample.m_Map = { { 3, "three" }, { -1, "minus one" } };
    sample.m_Set = { 9, 1, 5 };
    sample.m_Reference = PPtr<Object>(1234);
    // Holds a null and a negative ID among the ordinary ones, since both have to survive a round
    // trip.
    sample.m_References = { PPtr<Object>(2), PPtr<Object>(0), PPtr<Object>(-8) };
    return sample;
}

// Compares field by field, so a failure names the field. A field added to AllKinds must be added
// here as well. Exact comparison suits the floats because their bytes are copied, not converted.
void ExpectSame(const AllKinds& a, const AllKinds& b)
{
    EXPECT_EQ(a.m_Bool, b.m_Bool);
    EXPECT_EQ(a.m_SInt8, b.m_SInt8);
    EXPECT_EQ(a.m_UInt8, b.m_UInt8);
    EXPECT_EQ(a.m_SInt16, b.m_SInt16);
    EXPECT_EQ(a.m_UInt16, b.m_UInt16);
    EXPECT_EQ(a.m_Int, b.m_Int);
    EXPECT_EQ(a.m_UInt, b.m_UInt);
    EXPECT_EQ(a.m_Float, b.m_Float);
    EXPECT_EQ(a.m_Double, b.m_Double);
    EXPECT_EQ(a.m_SInt64, b.m_SInt64);
    EXPECT_EQ(a.m_UInt64, b.m_UInt64);
    EXPECT_EQ(a.m_Empty, b.m_Empty);
    EXPECT_EQ(a.m_Text, b.m_Text);
    EXPECT_EQ(a.m_Bytes, b.m_Bytes);
    EXPECT_EQ(a.m_Floats, b.m_Floats);
    EXPECT_EQ(a.m_Names, b.m_Names);
    EXPECT_EQ(a.m_Inners, b.m_Inners);
    EXPECT_EQ(a.m_Map, b.m_Map);
    EXPECT_EQ(a.m_Set, b.m_Set);
    EXPECT_EQ(a.m_Reference.GetInstanceID(), b.m_Reference.GetInstanceID());
    EXPECT_EQ(a.m_References, b.m_References);
}

// One field under a body of its own, for byte-level checks.
template<class T>
struct Single
{
    // Callers fill this struct by position, as in Single{ value, alignAfter }, so the value has to
    // remain the first member.
    T m_Value{};
    bool m_AlignAfter = false;
    static const char* GetTypeString() { return "Single"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        if (m_AlignAfter)
            transfer.AlignTo4();
    }
};

template<class T>
std::string StoredBytes(const T& value, bool alignAfter = false, uint32_t flags = 0)
{
    // A local copy is needed because Transfer is not const: the same body also reads into the
    // field.
    Single<T> single{ value, alignAfter };
    return WriteWithBody(single, flags);
}

// Takes int so that values such as 0xFE can stand in braces without a narrowing error; the cast
// keeps the low eight bits.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += (char)value;
    return bytes;
}

// Stored references of a serialized file: instance ID 2n <-> (file 1, path n).
class FakePersistence : public ObjectPersistence
{
public:
    Object* LoadObjectImmediately(int) override { return nullptr; }
    Object* LoadObjectById(int) override { return nullptr; }
    bool IsLoadableInstanceID(int) override { return false; }
    void DetachObjectFromFile(int, int) override {}
    // Halving loses the lowest bit, so only even IDs come back unchanged: 10 becomes (1, 5) and
    // then 10 again.
    void InstanceIDToFileReference(int instanceID, FileReference& reference) override
    {
        reference = FileReference{ 1, instanceID / 2 };
    }
    void FileReferenceToInstanceID(const FileReference& reference, int& instanceID) override
    {
        ++m_Lookups;
        // Files other than 1 are unknown here and give the null ID 0.
        instanceID = reference.fileID == 1 ? reference.pathID * 2 : 0;
    }
    int m_Lookups = 0;
};

// Swaps the global persistence for the length of a scope. The object passed in is not owned and
// must outlive this one, since it stays installed until the destructor runs.
class ScopedPersistence
{
public:
    // The old pointer is read in the initializer list, before the body replaces it; read
    // afterwards, the destructor would put back the new one.
    explicit ScopedPersistence(ObjectPersistence* persistence) : m_Previous(GetObjectPersistence())
    {
        SetObjectPersistence(persistence);
    }
    ~ScopedPersistence() { SetObjectPersistence(m_Previous); }

private:
    ObjectPersistence* m_Previous;
};
}

TEST(BinaryTransfer, StoresEachKindOfFieldAsItsBytes)
{
    struct Case
    {
        const char* name;
        std::string stored;
        std::string expected;
    };
    // Numbers are stored low byte first, so 0x01020304 becomes 4, 3, 2, 1. Containers are a 32-bit
    // count followed by the elements. Maps and sets come out in key order, not in the order given:
    // { 5, 6 } and { 1, 2 } are stored as 1, 2, 5, 6. The string pads itself, whereas the byte
    // vector gets its last 0 from the alignment argument.
    const Case cases[] = {
        { "bool", StoredBytes(true), Bytes({ 1 }) },
        { "bool aligned", StoredBytes(true, true), Bytes({ 1, 0, 0, 0 }) },
        { "SInt16", StoredBytes((int16_t)-2), Bytes({ 0xFE, 0xFF }) },
        { "int", StoredBytes((int32_t)0x01020304), Bytes({ 4, 3, 2, 1 }) },
        { "double", StoredBytes(1.0), Bytes({ 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }) },
        { "empty string", StoredBytes(EngineString()), Words({ 0 }) },
        { "string", StoredBytes(EngineString("abc")), Words({ 3 }) + "abc" + Bytes({ 0 }) },
        { "vector of 3 UInt8", StoredBytes(std::vector<uint8_t>{ 7, 8, 9 }, true), Words({ 3 }) + Bytes({ 7, 8, 9, 0 }) },
        { "vector of 3 float", StoredBytes(std::vector<float>{ 1, 2, 3 }), Words({ 3, 0x3F800000, 0x40000000, 0x40400000 }) },
        { "map", StoredBytes(std::map<int32_t, int32_t>{ { 5, 6 }, { 1, 2 } }), Words({ 2, 1, 2, 5, 6 }) },
        { "set", StoredBytes(std::set<int32_t>{ 3, 1 }), Words({ 2, 1, 3 }) },
        { "reference in memory", StoredBytes(PPtr<Object>(42)), Words({ 42, 0 }) },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.stored, test.expected) << test.name;
}

TEST(BinaryTransfer, WriteThenReadGivesTheSameFieldsForAnyBlockSize)
{
    // A block of 4 is smaller than a double or an int64, so these must be put together from
    // several blocks. 12 is not a power of two, which rules out finding the place in a block by
    // masking.
    const size_t blockSizes[] = { 4, 8, 12, 16, 64, 4096 };
    AllKinds written = FilledSample();
    for (size_t blockSize : blockSizes)
    {
        SCOPED_TRACE(blockSize);
        std::string bytes = WriteWithBody(written, 0, blockSize);
        AllKinds read;
        ConsoleCapture console;
        // The returned end position must equal the size, so the read has used up exactly what was
        // written, padding included.
        EXPECT_EQ(ReadWithBody(read, bytes, 0, blockSize), bytes.size());
        EXPECT_EQ(console.Finish(), "");
        ExpectSame(written, read);
        // Writing both again with one fixed block size compares whole bodies byte for byte, which
        // also covers a field that ExpectSame might lack.
        EXPECT_EQ(WriteWithBody(read, 0, 16), WriteWithBody(written, 0, 16));
    }
}

TEST(BinaryTransfer, ReferencesOfSerializedFilesGoThroughThePersistentManager)
{
    FakePersistence persistence;
    // Declared after the fake, so it is destroyed first and the global never points at a dead
    // object.
    ScopedPersistence scope(&persistence);

    Single<PPtr<Object>> reference{ PPtr<Object>(10) };
    std::string bytes = WriteWithBody(reference, kTransferFileReferences);
    EXPECT_EQ(bytes, Words({ 1, 5 }));
    Single<PPtr<Object>> read;
    ReadWithBody(read, bytes, kTransferFileReferences);
    EXPECT_EQ(read.m_Value.GetInstanceID(), 10);

    struct Case
    {
        const char* name;
        std::string stored;
        uint32_t flags;
        int instanceID;
    };
    // With the flag the two words are file and path, and the ID comes from the lookup; file 3 is
    // unknown to the fake and gives 0. Without it the first word is the ID itself and the 9 after
    // it has no effect.
    const Case cases[] = {
        { "path 0 is null whatever the file", Words({ 1, 0 }), kTransferFileReferences, 0 },
        { "unknown file", Words({ 3, 4 }), kTransferFileReferences, 0 },
        { "without the flag the first word is the ID", Words({ 44, 9 }), 0, 44 },
    };
    for (const Case& test : cases)
    {
        // Starts at 77, so a read that left the field alone would not pass for one that yielded
        // null.
        Single<PPtr<Object>> value{ PPtr<Object>(77) };
        ReadWithBody(value, test.stored, test.flags);
        EXPECT_EQ(value.m_Value.GetInstanceID(), test.instanceID) << test.name;
    }
    // A null reference is stored as (0, 0) without asking.
    Single<PPtr<Object>> null;
    // The fake would turn ID 0 into (1, 0), so the expected zeros also prove that it was not
    // consulted.
    EXPECT_EQ(WriteWithBody(null, kTransferFileReferences), Words({ 0, 0 }));
}

TEST(BinaryTransfer, CorruptCountsAreReportedAndReadAsEmpty)
{
    struct Case
    {
        const char* name;
        std::string stored;
        // The position reported is where the array would end. A count of 3 gives 4 + 3 * 4 = 16.
        // 0x7FFFFFFF gives 8589934592, which needs 64-bit arithmetic. For -1 the same sum would
        // wrap round to 0 and look valid, so the largest 64-bit value is reported instead.
        const char* message;
    };
    // Each object is 12 bytes: a count, then whatever follows.
    const Case cases[] = {
        { "count past the object", Words({ 3, 1, 2 }), "[Position out of bounds! 16 > 12]" },
        { "negative count", Words({ -1, 1, 2 }), "[Position out of bounds! 18446744073709551615 > 12]" },
        { "huge count", Words({ 0x7FFFFFFF, 1, 2 }), "[Position out of bounds! 8589934592 > 12]" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Holds two elements beforehand, so an empty vector afterwards means the read cleared it.
        Single<std::vector<int32_t>> values{ { 5, 5 } };
        TestMemoryBlocks blocks(test.stored, 8);
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Begin(blocks.Reader(), 0, test.stored.size());
        ConsoleCapture console;
        values.Transfer(transfer);
        // Once a count was corrupt, later fields must read as zero rather than pick up the
        // leftover words; the 5 makes an untouched variable visible.
        int32_t after = 5;
        transfer.Transfer(after, "after");
        std::string log = console.Finish();
        EXPECT_NE(log.find(std::string("The file 'none' is corrupted!")), std::string::npos) << log;
        EXPECT_NE(log.find(test.message), std::string::npos) << log;
        EXPECT_TRUE(values.m_Value.empty());
        EXPECT_EQ(after, 0);
        EXPECT_TRUE(transfer.GetCursor().IsPastEnd());
    }
}

TEST(BinaryTransfer, RawBlocksAreLengthBytesAndPadding)
{
    TestBlockWriter writer(8);
    BinaryWriteTransfer write(0);
    write.GetCursor().Begin(writer);
    write.WriteRawBlockLength(5);
    write.WriteRawBlock(5, "hello");
    // Finish comes before the writer's bytes are looked at, because the last block is only partly
    // filled: 4 + 5 + 3 bytes make 12, in blocks of 8.
    write.GetCursor().Finish();
    EXPECT_EQ(writer.Bytes(), Words({ 5 }) + "hello" + Bytes({ 0, 0, 0 }));

    struct Case
    {
        const char* name;
        std::string stored;
        int32_t length;
        bool corrupt;
    };
    // The corrupt cases hold 9 bytes in all, so 5 remain after the length. A claim of 9 or of -3
    // must come back as length 0 and put the cursor past its end.
    const Case cases[] = {
        { "fits", writer.Bytes(), 5, false },
        { "longer than the object", Words({ 9 }) + "hello", 0, true },
        { "negative", Words({ -3 }) + "hello", 0, true },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TestMemoryBlocks blocks(test.stored, 8);
        BinaryReadTransfer read(0);
        read.GetCursor().Begin(blocks.Reader(), 0, test.stored.size());
        ConsoleCapture console;
        int32_t length = read.ReadRawBlockLength();
        // The block carries no terminator; the zeros set here end the text after its five
        // characters.
        char text[8] = {};
        // The cast relies on the length having been checked: -3 would turn into a huge size, but a
        // refused length arrives as 0 and nothing is copied into the 8-byte buffer.
        read.ReadRawBlock((size_t)length, text);
        console.Finish();
        EXPECT_EQ(length, test.length);
        EXPECT_EQ(read.GetCursor().IsPastEnd(), test.corrupt);
        if (!test.corrupt)
        {
            EXPECT_STREQ(text, "hello");
            // Ending at 12 rather than 9 shows that reading the block also skips its three bytes
            // of padding.
            EXPECT_EQ(read.GetCursor().EndReading(), test.stored.size());
        }
    }
}

namespace
{
// Its first array is kept in the "res" image when the body selects it.
struct ImageArrays
{
    bool m_FromImage = true;
    std::vector<uint16_t> m_Samples;
    std::vector<uint16_t> m_Inline;
    static const char* GetTypeString() { return "ImageArrays"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Resolved at compile time, so a pass that does not read never needs a cursor with
        // SelectResourceImage. The selection has to come right before the array it is meant for.
        if constexpr (TransferFunction::kIsReading)
            if (m_FromImage)
                transfer.GetCursor().SelectResourceImage(kResourceImage);
        transfer.Transfer(m_Samples, "m_Samples");
        // The selection ends with the first array, so this one is read from the object's own bytes
        // again.
        transfer.Transfer(m_Inline, "m_Inline");
    }
};
}

TEST(BinaryTransfer, ArraysKeptInAResourceImage)
{
    TemporaryFolder folder;
    folder.WriteFile("level0.res", Bytes({ 9, 9, 1, 0, 2, 0, 3, 0 }));
    // Declared after the folder, so the image is destroyed before the folder that holds its file.
    ResourceImage image(folder / "level0.res", false);
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t offset;
        std::vector<uint16_t> samples;
        const char* message;
    };
    // The image has 8 bytes, and the offset counts bytes, not elements. Three 16-bit samples from
    // offset 2 end exactly at 8 and are allowed; from offset 4 they would end at 10.
    const Case cases[] = {
        { "inside", 3, 2, { 1, 2, 3 }, nullptr },
        { "empty", 0, 0, {}, nullptr },
        { "past the image", 3, 4, {}, "[Position out of bounds! 10 > 8]" },
        { "negative offset", 1, -2, {}, "[Position out of bounds!" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // For an array in an image the object stores just the count and the offset. The inline
        // array follows with count 1, and its element 7 is the low half of the last word.
        std::string stored = Words({ test.count, test.offset, 1, 0x00070007 });
        TestMemoryBlocks blocks(stored, 8);
        BinaryReadTransfer transfer(kTransferFromSerializedFile);
        transfer.GetCursor().Begin(blocks.Reader(), 0, stored.size());
        transfer.GetCursor().SetResourceImages(nullptr, &image, nullptr);
        ImageArrays arrays;
        ConsoleCapture console;
        arrays.Transfer(transfer);
        std::string log = console.Finish();
        EXPECT_EQ(arrays.m_Samples, test.samples);
        // Checked for failed reads too: an image left selected would make the next array read its
        // data from there.
        EXPECT_FALSE(transfer.GetCursor().HasActiveResourceImage());
        if (test.message == nullptr)
        {
            EXPECT_EQ(log, "");
            EXPECT_EQ(arrays.m_Inline, std::vector<uint16_t>{ 7 });
        }
        else
            EXPECT_NE(log.find(test.message), std::string::npos) << log;
    }
}

namespace
{
// Adds 1000 to every non-null reference and records what it saw.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override
    {
        // Recorded before the null test, so null references show up in the list as well.
        m_Seen.push_back({ instanceID, metaFlags });
        return instanceID == 0 ? 0 : instanceID + 1000;
    }
    std::vector<std::pair<int, uint32_t>> m_Seen;
};

struct References
{
    PPtr<Object> m_Plain;
    std::vector<PPtr<Object>> m_Strong;
    std::set<PPtr<Object>> m_Set;
    std::map<PPtr<Object>, int32_t> m_Map;
    std::vector<Inner> m_NoReferences;
    static const char* GetTypeString() { return "References"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Flags given with a field reach the functor for every reference inside it. m_Plain and
        // m_Map pass none and are seen with 0.
        transfer.Transfer(m_Plain, "m_Plain");
        transfer.Transfer(m_Strong, "m_Strong", kStrongReferenceMeta);
        // Keys of a std::set or std::map cannot be changed in place, so storing new IDs back means
        // putting new entries in, unlike the vector above.
        transfer.Transfer(m_Set, "m_Set", kMetaFlag10);
        transfer.Transfer(m_Map, "m_Map");
        transfer.Transfer(m_NoReferences, "m_NoReferences");
    }
};
}

TEST(ReferenceRemapTransfer, VisitsOnlyReferencesWithTheirFieldFlags)
{
    struct Case
    {
        bool storeBack;
        int plain;
        std::set<int> set;
    };
    // The functor is called either way; storeBack decides whether its answers, such as 2 + 1000 =
    // 1002, replace the IDs.
    const Case cases[] = { { true, 1002, { 1004, 1006 } }, { false, 2, { 4, 6 } } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.storeBack);
        References references;
        references.m_Plain = PPtr<Object>(2);
        references.m_Strong = { PPtr<Object>(8), PPtr<Object>(0) };
        references.m_Set = { PPtr<Object>(6), PPtr<Object>(4) };
        references.m_Map = { { PPtr<Object>(10), 1 } };
        references.m_NoReferences = { Inner{ 1, "x" } };

        ShiftingFunctor functor;
        ReferenceRemapTransfer transfer(kTransferInMemoryCopy, test.storeBack);
        transfer.SetGenerateIDFunctor(&functor);
        references.Transfer(transfer);

        // The order is that of the Transfer body, with the set visited in key order, 4 before 6,
        // though it was filled the other way round. The null in m_Strong is visited; the map's
        // integer value and the Inner elements are not.
        std::vector<std::pair<int, uint32_t>> expectedSeen = {
            { 2, 0 }, { 8, kStrongReferenceMeta }, { 0, kStrongReferenceMeta }, { 4, kMetaFlag10 }, { 6, kMetaFlag10 }, { 10, 0 },
        };
        EXPECT_EQ(functor.m_Seen, expectedSeen);
        EXPECT_EQ(references.m_Plain.GetInstanceID(), test.plain);
        std::set<int> set;
        for (const PPtr<Object>& reference : references.m_Set)
            set.insert(reference.GetInstanceID());
        EXPECT_EQ(set, test.set);
        EXPECT_EQ(references.m_Map.begin()->first.GetInstanceID(), test.storeBack ? 1010 : 10);
        EXPECT_EQ(references.m_Strong[1].GetInstanceID(), 0);
        // Every field has to take its flags off again, or the next one would be seen with flags
        // that are not its own.
        EXPECT_EQ(transfer.GetCurrentMetaFlags(), 0u);
    }
}

TEST(ReferenceRemapTransfer, FieldFlagsStackAndUnwind)
{
    ReferenceRemapTransfer transfer(0, true);
    transfer.PushFieldFlags(0x40);
    transfer.PushFieldFlags(0x10);
    // Nested flags are combined, 0x40 with 0x10 giving 0x50, so a reference is seen with those of
    // all enclosing fields.
    EXPECT_EQ(transfer.GetCurrentMetaFlags(), 0x50u);
    transfer.PopFieldFlags();
    EXPECT_EQ(transfer.GetCurrentMetaFlags(), 0x40u);
    transfer.PopFieldFlags();
    // One pop more than there were pushes: on an empty stack it must leave the flags at 0.
    transfer.PopFieldFlags();
    EXPECT_EQ(transfer.GetCurrentMetaFlags(), 0u);
}

TEST(BinaryTransfer, TruncatedOrFlippedBytesNeverReadOutsideTheObject)
{
    AllKinds written = FilledSample();
    const std::string bytes = WriteWithBody(written, 0, 16);
    // Alignment may step into padding that a truncation cut off; it moves
    // the position without reading, and the size check reports it.
    auto limit = [](size_t length) { return (length + 3) & ~(size_t)3; };
    // Failures are gathered as text and checked once the console capture has finished, so a bad
    // reader yields one list of lengths and bits instead of stopping at the first.
    std::string failures;
    ConsoleCapture console;
    // Tries every shorter length, including 0, so the cut falls inside counts, elements and
    // padding alike. A length of 5 may end at 8 at most, the next multiple of 4.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        AllKinds read;
        size_t end = ReadWithBody(read, bytes.substr(0, length), 0, 16);
        if (end > limit(length))
            failures += "truncated to " + std::to_string(length) + " ended at " + std::to_string(end) + "\n";
    }
    // Flips each bit of the body once. In a count this can produce a huge or negative number; in a
    // plain field it just gives another value, so only the end position is checked and not the
    // contents.
    for (size_t bit = 0; bit < bytes.size() * 8; ++bit)
    {
        std::string flipped = bytes;
        // Bit 10, for example, is bit 2 of byte 1: 10 / 8 = 1 and the mask is 1 << 2 = 4.
        flipped[bit / 8] = (char)(flipped[bit / 8] ^ (1 << (bit % 8)));
        AllKinds read;
        size_t end = ReadWithBody(read, flipped, 0, 8);
        if (end > limit(flipped.size()))
            failures += "bit " + std::to_string(bit) + " ended at " + std::to_string(end) + "\n";
    }
    console.Finish();
    EXPECT_EQ(failures, "");
}
