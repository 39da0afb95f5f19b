// Objects written to and read from byte arrays, copies between objects with
// their type and layout checks, and the reference collector's walk.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/transfer/IDCollectorFunctor.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Runs sample objects through writing to a byte array, reading back, copying between objects and
// collecting references. All of these go through CopySample::Transfer, so its field order and
// flags decide the bytes, the layout comparison and the links followed. The fixture rebuilds the
// class registry for each test and destroys the objects made by New afterwards. Log messages are
// captured because refused copies and short arrays are reported there.
const ClassID kClassCopySample = 232;
const ClassID kClassOtherSample = 233;

// Stores a byte payload, a number, strong links, one weak link and, for
// objects that say so, one more field (a layout per instance, as scripts have).
class CopySample : public Object
{
public:
    // The int is accepted for the factory and ignored.
    CopySample(MemoryLabel label, int) : Object(label) {}
    int DynamicClassID() const override { return kClassCopySample; }
    bool HasPerInstanceLayout() const override { return m_PerInstanceLayout; }
    // Records the mode, so a test can tell whether an object was awakened and how often.
    void AwakeAfterLoad(int mode) override { m_AwakeModes.push_back(mode); }

    QORTA_DECLARE_OBJECT_SERIALIZE(CopySample)

    std::vector<uint8_t> m_Payload;
    int32_t m_Value = 0;
    std::vector<PPtr<Object>> m_Links;
    PPtr<Object> m_WeakLink;
    bool m_PerInstanceLayout = false;
    bool m_HasExtra = false;
    int32_t m_Extra = 0;
    std::vector<int> m_AwakeModes;
};

// The order of these calls is the byte order. m_Links alone carries the strong flag, which is why
// the collector follows it and not m_WeakLink. m_HasExtra is not stored itself, so a destination
// must have it set before reading, or its layout lacks m_Extra.
template<class TransferFunction>
void CopySample::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Payload, "m_Payload");
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Links, "m_Links", kStrongReferenceMeta);
    transfer.Transfer(m_WeakLink, "m_WeakLink");
    if (m_HasExtra)
        transfer.Transfer(m_Extra, "m_Extra");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(CopySample)

class OtherSample : public CopySample
{
public:
    OtherSample(MemoryLabel label, int mode) : CopySample(label, mode) {}
    // The fields are inherited unchanged, so a refused copy to this class can only come from the
    // class check and not from a different layout.
    int DynamicClassID() const override { return kClassOtherSample; }
};

// Bytes of an empty sample: payload count, value, link count, weak link (two words).
const size_t kEmptySampleSize = 4 + 4 + 4 + 8;

class ObjectMemoryCopyTest : public testing::Test
{
protected:
    // Starts from an empty registry so that records left by other tests cannot interfere. Base
    // classes are added before the classes that name them as base.
    void SetUp() override
    {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        Object::AddClassRecord(kClassCopySample, kClassObject, "CopySample", sizeof(CopySample), ProduceObject<CopySample>, false);
        Object::AddClassRecord(kClassOtherSample, kClassCopySample, "OtherSample", sizeof(OtherSample), ProduceObject<OtherSample>, false);
    }
    void TearDown() override
    {
        // Objects go before the registry that describes their classes.
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        Object::CleanupRegistry();
    }
    // The cast is unchecked: T must be the class that classID creates or a base of it, as when
    // kClassOtherSample is returned as a CopySample. The fixture owns the result, so a test must
    // not destroy it.
    template<class T = CopySample>
    T* New(ClassID classID = kClassCopySample)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(object);
        return object;
    }
    // Counts messages containing the text; one message holding it twice still counts as one.
    static int CountMessages(LogCapture& log, const char* text)
    {
        int count = 0;
        for (const std::string& message : log.Messages())
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(ObjectMemoryCopyTest, WritingLeavesExactlyTheBytesWrittenInTrimmedStorage)
{
    CopySample* sample = New();
    // The other fields take 20 bytes, which leaves 280 for the payload.
    sample->m_Payload.assign(300 - kEmptySampleSize, 7); // 300 bytes in all
    DynamicArray<UInt8> data;
    data.resize(5000); // what the array held before is dropped
    LogCapture log;
    WriteObjectToMemory(*sample, data, 0);
    EXPECT_EQ(data.size(), 300u);
    EXPECT_EQ(data.capacity(), 300u);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(ObjectMemoryCopyTest, ReadingBackRestoresTheFields)
{
    CopySample* source = New();
    // Five bytes are not a multiple of four, so writer and reader must agree on where m_Value
    // begins.
    source->m_Payload = {1, 2, 3, 4, 5};
    source->m_Value = -12;
    // The empty second link must still count as an element.
    source->m_Links = {PPtr<Object>(40), PPtr<Object>(0)};
    source->m_WeakLink = PPtr<Object>(86);
    DynamicArray<UInt8> data;
    WriteObjectToMemory(*source, data, kTransferInMemoryCopy);

    CopySample* copy = New();
    LogCapture log;
    ReadObjectFromMemory(*copy, data, kTransferInMemoryCopy);
    EXPECT_EQ(copy->m_Payload, source->m_Payload);
    EXPECT_EQ(copy->m_Value, -12);
    ASSERT_EQ(copy->m_Links.size(), 2u);
    EXPECT_EQ(copy->m_Links[0].GetInstanceID(), 40);
    EXPECT_EQ(copy->m_WeakLink.GetInstanceID(), 86);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(ObjectMemoryCopyTest, ReadingPastTheArrayIsReportedOnceAndNeverReadsBeyondIt)
{
    // The array views the start of a larger buffer whose other bytes must not show up.
    struct Case
    {
        const char* name;
        size_t size;
        int readErrors;
    };
    // The payload count fills bytes 0 to 3 and the value bytes 4 to 7, so a size of 6 cuts the
    // value in half. A size of 18 lacks the last two bytes of the weak link. Bytes left over after
    // the last field, as in the second case, are not an error.
    const Case cases[] = {
        {"exact size", kEmptySampleSize, 0},
        {"more bytes than read", kEmptySampleSize + 12, 0},
        {"ends inside the value", 6, 1},
        {"ends inside the weak link", kEmptySampleSize - 2, 1},
        {"empty", 0, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<uint8_t> buffer(64, 0xEE);
        memset(buffer.data(), 0, kEmptySampleSize); // an empty sample's bytes are zeros
        DynamicArray<UInt8> data;
        data.assign_external(buffer.data(), test.size);
        CopySample* copy = New();
        // A value other than zero shows that the read overwrote the field, even when the array
        // holds no bytes for it.
        copy->m_Value = 99;
        LogCapture log;
        ReadObjectFromMemory(*copy, data, 0);
        EXPECT_EQ(CountMessages(log, "Error while reading serialized data."), test.readErrors);
        EXPECT_EQ(CountMessages(log, "The file 'MemoryStream' is corrupted!"), test.readErrors)
            << "the cursor reports the overrun once too";
        // One overrun gives two messages, one from the read and one from the cursor, and nothing
        // else may be logged.
        EXPECT_EQ(log.Messages().size(), (size_t)(2 * test.readErrors));
        EXPECT_EQ(copy->m_Value, 0);
        EXPECT_EQ(copy->m_WeakLink.GetInstanceID(), 0);
    }
}

TEST_F(ObjectMemoryCopyTest, CopyBetweenObjectsChecksClassAndLayout)
{
    struct Case
    {
        const char* name;
        ClassID destinationClass;
        bool perInstanceLayout;
        bool sourceExtra;
        bool destinationExtra;
        bool copied;
    };
    // The destination must have exactly the source's class; a derived one is refused. With
    // per-instance layouts the class is not enough: in the last case the source has m_Extra and
    // the destination does not.
    const Case cases[] = {
        {"same class", kClassCopySample, false, false, false, true},
        {"derived class", kClassOtherSample, false, false, false, false},
        {"per-instance layouts equal", kClassCopySample, true, true, true, true},
        {"per-instance layouts differ", kClassCopySample, true, true, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CopySample* source = New();
        source->m_Value = 5;
        source->m_Extra = 6;
        source->m_HasExtra = test.sourceExtra;
        source->m_PerInstanceLayout = test.perInstanceLayout;
        CopySample* destination = New(test.destinationClass);
        destination->m_HasExtra = test.destinationExtra;
        destination->m_PerInstanceLayout = test.perInstanceLayout;

        LogCapture log;
        CloneObjectDataViaMemory(*source, *destination);
        EXPECT_EQ(CountMessages(log, "Source and Destination Types do not match"), test.copied ? 0 : 1);
        EXPECT_EQ(destination->m_Value, test.copied ? 5 : 0);
        // In the first case the copy succeeds but neither side transfers m_Extra, so it stays 0.
        EXPECT_EQ(destination->m_Extra, test.copied && test.destinationExtra ? 6 : 0);
        // A refused copy must not awake the destination, and a successful one awakes it exactly
        // once.
        EXPECT_EQ(destination->m_AwakeModes, test.copied ? std::vector<int>{4} : std::vector<int>{});
    }
}

TEST_F(ObjectMemoryCopyTest, CollectingFollowsStrongReferencesAndVisitsEachObjectOnce)
{
    // a -> b -> c -> a (a cycle), c -> c, b -> d only through the weak link,
    // a -> a dead ID and an empty reference.
    CopySample* a = New();
    CopySample* b = New();
    CopySample* c = New();
    CopySample* d = New();
    a->m_Links = {PPtr<Object>(b), PPtr<Object>(123456), PPtr<Object>()};
    b->m_Links = {PPtr<Object>(c)};
    b->m_WeakLink = PPtr<Object>(d);
    c->m_Links = {PPtr<Object>(a), PPtr<Object>(c)};

    struct Case
    {
        const char* name;
        CopySample* start;
        std::vector<CopySample*> expected;
    };
    // The start object belongs to the result. Starting at c reaches a and then b, while d is found
    // only when the walk begins there.
    const Case cases[] = {
        {"from the cycle", a, {a, b, c}},
        {"from inside it", c, {a, b, c}},
        {"weakly referenced only", d, {d}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        InstanceIDSet collected;
        CollectReferencedObjects(*test.start, collected);
        InstanceIDSet expected;
        for (CopySample* object : test.expected)
            expected.insert(object->GetInstanceID());
        EXPECT_EQ(collected, expected);
    }
    EXPECT_EQ(a->m_Links[1].GetInstanceID(), 123456) << "collecting changes no reference";
}

TEST_F(ObjectMemoryCopyTest, CollectingALongChainDoesNotDeepenTheStack)
{
    // Long enough that a walk recursing once per link would risk overflowing the stack.
    const int kChainLength = 50000;
    std::vector<CopySample*> chain;
    for (int i = 0; i < kChainLength; ++i)
        chain.push_back(New());
    // The last object keeps no link, which ends the chain.
    for (int i = 0; i + 1 < kChainLength; ++i)
        chain[i]->m_Links = {PPtr<Object>(chain[i + 1])};
    InstanceIDSet collected;
    CollectReferencedObjects(*chain[0], collected);
    EXPECT_EQ(collected.size(), (size_t)kChainLength);
}
