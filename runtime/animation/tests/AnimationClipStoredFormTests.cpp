// The clip's stored form: curve, key and event records against bytes laid
// out by hand from the field tables, clip round trips through our writer
// (plain, compressed, with constant, events and object-reference curves),
// the compiled constant, compressed rotation curves and refused records.
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationClipRecordsTransfer.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/CompressedRotationCurves.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/mesh/PackedBitVector.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/transfer/FieldRenameTable.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"
#include "runtime/transfer/TypeTree.h"
#include "testing/StoredFieldBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
// Turns each byte into two lower-case hex digits, so 0x3f gives "3f" and eight digits stand for
// one stored word. The loop variable is unsigned because a byte of 0x80 or more, taken as a signed
// char, would give a negative index into the digit table.
std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += std::string{ kDigits[c >> 4], kDigits[c & 15] };
    return out;
}

// Takes a mutable reference because a write may change what it writes: writing a
// ClipMuscleConstant creates its clip record and that record's binding.
template<class T>
std::string WriteField(T& value)
{
    return storedfield::Write(value);
}

template<class T>
void ReadField(const std::string& bytes, T& value)
{
    storedfield::Read(bytes, value);
}

// Returns the object's stored bytes as a string, so tests can compare, measure and patch them. The
// object is not const because writing a clip without a constant gives it one.
std::string WriteObject(Object& object)
{
    DynamicArray<UInt8> data;
    WriteObjectToMemory(object, data, 0);
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Fills an existing object from stored bytes. A test that needs the checks of a wake-up after
// loading calls AwakeAfterLoad itself.
void ReadObject(Object& object, const std::string& bytes)
{
    DynamicArray<UInt8> data;
    data.assign(bytes.begin(), bytes.end());
    ReadObjectFromMemory(object, data, 0);
}

// Copies four bytes out because the offset need not be aligned for an int. Nothing checks the
// range here: the caller must know that offset + 4 lies within the bytes. The value comes out in
// the machine's own byte order.
int32_t WordAt(const std::string& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The float twin of WordAt, with the same precondition on the offset.
float FloatAt(const std::string& bytes, size_t offset)
{
    float value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Degrees times pi over 360 is half the angle in radians, which is what a quaternion holds. For 90
// degrees half is 0.785, and both y and w come out near 0.707.
Quaternionf AxisAngleY(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

class AnimationClipStoredFormTest : public ObjectModelTest
{
protected:
    // The order matters. Classes are registered before they are initialized, and the handler table
    // is created before InitializeAllClasses because a class may register its message handlers
    // there. The table is built once those handlers are in.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterClass_NamedObject();
        RegisterAnimationModuleClasses(nullptr);
        RegisterAllClasses();
        CreateMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
    }

    // Records the tests hang into constants themselves.
    tavrine::memory::ChainedAllocator m_Records;

    // The default name has four letters, and the test that reads curve counts at fixed offsets
    // relies on that length. A name of another padded length would shift every field behind it.
    static AnimationClip* NewClip(const char* name = "clip")
    {
        AnimationClip* clip = NewTestObject<AnimationClip>(kClassAnimationClip);
        clip->SetObjectName(name);
        clip->AwakeAfterLoad(0);
        return clip;
    }

    // Rotation curves of three paths, a position and scale curve, a float
    // curve, an object-reference curve, two events and two bindings.
    void FillClip(AnimationClip& clip, bool compressed, bool constant)
    {
        // Sets every plain field to a value other than the one a new clip has, where a later check
        // depends on it, so a field that is skipped on reading cannot pass by luck.
        clip.SetCompressed(compressed);
        clip.SetWrapMode(2);
        clip.SetSampleRate(30.0f);
        clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        const char* paths[] = { "", "arm", "arm/hand" };
        for (int i = 0; i < 3; ++i)
        {
            QuaternionCurve rotation;
            rotation.path = paths[i];
            rotation.curve.AddKey(KeyframeQuaternion(0.0f, AxisAngleY(0.0f)));
            // The second keys lie at 0.5, 1.5 and 2.5 seconds with turns of 45, 90 and 135
            // degrees, so no two curves are alike and a mix-up of records shows.
            rotation.curve.AddKey(KeyframeQuaternion(0.5f + i, AxisAngleY(45.0f * (i + 1)), Quaternionf(0, 0.2f, 0, 0),
                                                     Quaternionf(0, 0.2f, 0, 0)));
            // The codes before and after run 0/2, 1/1 and 2/0. The first and last curve would
            // expose a swap of the two.
            rotation.curve.SetInfinityCodes(i, 2 - i);
            clip.GetRotationCurves().push_back(rotation);
        }
        Vector3Curve position;
        position.path = "arm";
        position.curve.AddKey(KeyframeVector3(0.25f, Vector3f(1, 2, 3)));
        clip.GetPositionCurves().push_back(position);
        // The same record serves as the scale curve, so position and scale differ in the stored
        // form by their place alone.
        clip.GetScaleCurves().push_back(position);
        FloatCurve field;
        field.attribute = "m_IsActive";
        field.path = "Body";
        field.classID = 1;
        field.curve.AddKey(Keyframe(0.0f, 1.0f));
        clip.GetFloatCurves().push_back(field);
        PPtrCurve reference;
        reference.attribute = "m_Sprite";
        reference.path = "arm";
        reference.classID = 212;
        // ID 0 is a null reference, so the keys can be stored and read back without any object
        // existing.
        reference.curve.push_back(PPtrKeyframe{ 0.0f, PPtr<Object>(0) });
        reference.curve.push_back(PPtrKeyframe{ 1.0f, PPtr<Object>(0) });
        clip.GetPPtrCurves().push_back(reference);
        AnimationEvent hit;
        hit.time = 0.5f;
        hit.functionName = "Hit";
        hit.data = "left";
        hit.floatParameter = 2.5f;
        hit.intParameter = 7;
        clip.AddEvent(hit);
        // The local event is used again with a new time and function name; its text, float and int
        // parameters stay from the first one.
        hit.time = 1.0f;
        hit.functionName = "Done";
        clip.AddEvent(hit);
        // A new constant drops the bindings: it comes first.
        if (constant)
        {
            clip.SetAnimationType(kClipTypeGeneric);
            // A failing ASSERT here returns from FillClip alone. The calling test goes on and
            // would then fail in its own checks.
            ClipMuscleConstant* muscle = clip.AllocateMuscleClip(4096);
            ASSERT_NE(muscle, nullptr);
            muscle->m_StartTime = 0.5f;
            muscle->m_LoopTime = true;
            // Index 51 is the last of the 52 stored muscle values, so a read that stops short of
            // the array's end is noticed.
            muscle->m_DeltaPose.m_DoFArray.data[51] = 3.0f;
            // The clip record lives in the fixture's allocator and is reached by the constant
            // through a pointer. It must stay there while the clip is written, which holds because
            // the fixture outlives the test body.
            Clip* data = new (m_Records.Allocate(sizeof(Clip), alignof(Clip))) Clip();
            data->m_DenseClip.m_CurveCount = 3;
            muscle->m_Clip.Set(data);
        }
        // Both bindings are added with or without a constant, so every round-trip case expects
        // two. The second carries class 212 and reference flag 1, the values checked after
        // reading.
        clip.GetBindingConstant().genericBindings.push_back(GenericBinding{ 11, 2, 0, 4, 0, 0 });
        clip.GetBindingConstant().genericBindings.push_back(GenericBinding{ 12, 99, 0, 212, 5, 1 });
    }
};
} // namespace

// ---- records ---------------------------------------------------------------

TEST_F(AnimationClipStoredFormTest, RecordsMatchTheFieldTables)
{
    // Laid out from the field tables by testing/oracles/clip_records_oracle.py:
    // count, keys, wrap modes, strings padded to 4, class, script reference.
    FloatCurve field;
    // The keys go straight into the key array, past AddKey, so the stored bytes show exactly the
    // slopes and order given here.
    field.curve.GetKeys().push_back(Keyframe(0.0f, 1.0f));
    field.curve.GetKeys().push_back(Keyframe(1.0f, 0.0f, -1.0f, -1.0f));
    field.attribute = "m_IsActive";
    field.path = "Body";
    field.classID = 1;
    const std::string stored = WriteField(field);
    // The sum is 4 for the count, 2 × 16 for the keys and 2 × 4 for the wrap modes, which makes
    // 44. The attribute takes 4 + 10 + 2 padding, the path 4 + 4, the class 4 and the script
    // reference 8, which makes 80.
    EXPECT_EQ(stored.size(), 80u);
    EXPECT_EQ(Hex(stored), "02000000000000000000803f00000000000000000000803f00000000000080bf000080bf0200000002000000"
                           "0a0000006d5f4973416374697665000004000000426f6479010000000000000000000000");

    KeyframeVector3 key(0.25f, Vector3f(1, 2, 3), Vector3f(0, 0, 0), Vector3f(4, 5, 6));
    // A vector key is its time and three vectors with nothing between them: 4 + 3 × 12 = 40 bytes,
    // or 80 hex digits. The fields are written one by one here to get the expected run.
    EXPECT_EQ(Hex(WriteField(key.time) + WriteField(key.value) + WriteField(key.inSlope) + WriteField(key.outSlope)),
              "0000803e0000803f0000004000004040000000000000000000000000000080400000a0400000c040");
    Vector3Curve vectorCurve;
    vectorCurve.curve.GetKeys().push_back(key);
    // Skips eight digits, the four-byte key count, and compares the 40 bytes of the one key. The
    // curve must store its key just as the separate fields do.
    EXPECT_EQ(Hex(WriteField(vectorCurve)).substr(8, 80), "0000803e0000803f0000004000004040000000000000000000000000000080400000a0400000c040");

    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Hit";
    event.floatParameter = 2.5f;
    event.intParameter = 7;
    event.messageOptions = 1;
    // The name "Hit" takes its length, three letters and one byte of padding. The empty text and
    // the null reference make the three zero words before 2.5, which is stored as 00002040. In all
    // this is 36 bytes.
    EXPECT_EQ(Hex(WriteField(event)), "0000003f0300000048697400000000000000000000000000000020400700000001000000");

    // Read back over records that held something else.
    FloatCurve back;
    back.attribute = "old";
    // The hash has no place in the 80 stored bytes, yet a read must not leave the old one: it
    // would belong to the former attribute and path.
    back.hash = 1234;
    ReadField(stored, back);
    EXPECT_EQ(back.attribute, "m_IsActive");
    EXPECT_EQ(back.path, "Body");
    EXPECT_EQ(back.classID, 1);
    EXPECT_EQ(back.hash, 0u);
    ASSERT_EQ(back.curve.GetKeyCount(), 2);
    EXPECT_EQ(back.curve.GetKey(1).inSlope, -1.0f);
}

TEST_F(AnimationClipStoredFormTest, RecordEdgeCases)
{
    // Object-reference keys store 12 bytes each.
    PPtrCurve reference;
    // A key here is a time of 4 bytes and a reference of 8. Three of them with the count end at
    // byte 40.
    for (int i = 0; i < 3; ++i)
        reference.curve.push_back(PPtrKeyframe{ (float)i, PPtr<Object>(0) });
    reference.attribute = "a";
    const std::string stored = WriteField(reference);
    EXPECT_EQ(WordAt(stored, 0), 3);
    // The attribute's length, 1, comes directly behind the keys: unlike a float curve, this record
    // stores no wrap modes.
    EXPECT_EQ(WordAt(stored, 40), 1) << "the attribute's length follows 4 + 36 bytes";

    // Wrap modes are kept as stored, keys unsorted.
    QuaternionCurve rotation;
    // AddKey is bypassed so that the later key can stand first. The read has to hand back the same
    // order, because sorting belongs to editing and not to loading.
    rotation.curve.GetKeys().push_back(KeyframeQuaternion(1.0f, Quaternionf::Identity()));
    rotation.curve.GetKeys().push_back(KeyframeQuaternion(0.0f, Quaternionf::Identity()));
    // The code 7 is passed on unchanged by both the write and the read; neither limits it to a
    // known mode.
    rotation.curve.SetInfinityCodes(7, 1);
    QuaternionCurve back;
    ReadField(WriteField(rotation), back);
    EXPECT_EQ(back.curve.GetPreInfinityCode(), 7);
    EXPECT_EQ(back.curve.GetKey(0).time, 1.0f);

    // A clip whose float-curve count drops from 5 to 2 keeps two read records.
    AnimationClip* source = NewClip("source");
    for (int i = 0; i < 2; ++i)
    {
        FloatCurve field;
        field.attribute = i == 0 ? "first" : "second";
        source->GetFloatCurves().push_back(field);
    }
    AnimationClip* target = NewClip("target");
    target->GetFloatCurves().resize(5);
    // The old text sits beyond the two records that will be read. The list must shrink to the
    // stored count and fill its first records from the bytes.
    target->GetFloatCurves()[4].attribute = "stale";
    ReadObject(*target, WriteObject(*source));
    ASSERT_EQ(target->GetFloatCurves().size(), 2u);
    EXPECT_EQ(target->GetFloatCurves()[0].attribute, "first");
    EXPECT_EQ(target->GetFloatCurves()[1].attribute, "second");
}

// ---- clip ------------------------------------------------------------------

TEST_F(AnimationClipStoredFormTest, ClipsRoundTripByteForByte)
{
    // The flag extras says whether the events and the object-reference curves that FillClip adds
    // are kept. The other two flags go to FillClip as they are.
    struct Case
    {
        const char* name;
        bool compressed, constant, extras;
    };
    const Case cases[] = {
        { "plain", false, false, false },
        { "compressed", true, false, false },
        { "constant", false, true, false },
        { "events and references", false, false, true },
        { "everything", true, true, true },
    };
    for (const Case& c : cases)
    {
        AnimationClip* source = NewClip(c.name);
        FillClip(*source, c.compressed, c.constant);
        if (!c.extras)
        {
            // FillClip adds events and reference curves in every case, so the cases without them
            // empty the lists again before writing.
            source->GetEvents().clear();
            source->GetPPtrCurves().clear();
        }
        // When the case has no constant of its own, this write also creates the default one in the
        // source.
        const std::string first = WriteObject(*source);
        AnimationClip* copy = NewClip("copy");
        ReadObject(*copy, first);
        // Writing the copy again compares every stored field at once, the name included, since the
        // copy began as "copy". For compressed clips it asks more: the decoded rotations differ
        // slightly from the originals, yet compressing them again must give the same bytes.
        EXPECT_EQ(WriteObject(*copy), first) << c.name;
        EXPECT_EQ(copy->GetCompressed(), c.compressed) << c.name;
        ASSERT_EQ(copy->GetRotationCurves().size(), 3u) << c.name;
        for (int i = 0; i < 3; ++i)
        {
            const QuaternionCurve& curve = copy->GetRotationCurves()[i];
            EXPECT_EQ(curve.path, source->GetRotationCurves()[i].path) << c.name;
            // The expected codes follow FillClip: curve i has i before its keys and 2 - i behind
            // them, and compression must keep them too.
            EXPECT_EQ(curve.curve.GetPreInfinityCode(), i) << c.name;
            EXPECT_EQ(curve.curve.GetPostInfinityCode(), 2 - i) << c.name;
        }
        EXPECT_EQ(copy->GetEvents().size(), c.extras ? 2u : 0u) << c.name;
        EXPECT_EQ(copy->GetWrapMode(), 2) << c.name;
        EXPECT_EQ(copy->GetBounds().m_Extent, Vector3f(4, 5, 6)) << c.name;
        ASSERT_EQ(copy->GetBindingConstant().genericBindings.size(), 2u) << c.name;
        EXPECT_EQ(copy->GetBindingConstant().genericBindings[1].classID, 212) << c.name;
        EXPECT_EQ(copy->GetBindingConstant().genericBindings[1].isObjectReference, 1) << c.name;
        // The constant exists in every case, because a clip without one stores the default
        // constant and the copy reads that back.
        ASSERT_NE(copy->GetMuscleClipConstant(), nullptr) << c.name;
        EXPECT_EQ(copy->GetMuscleClipConstant()->m_LoopTime, c.constant) << c.name;
        EXPECT_EQ(copy->GetMuscleClipConstant()->m_DeltaPose.m_DoFArray.data[51], c.constant ? 3.0f : 0.0f) << c.name;
        // The dense count of 3 is set in the record behind the constant's pointer, so this shows
        // that the pointed-to record was stored and read as well.
        EXPECT_EQ(copy->GetStatistics().denseCurves, c.constant ? 3 : 0) << c.name;
    }
}

TEST_F(AnimationClipStoredFormTest, CompressedClipsStoreNoPlainRotationCurves)
{
    AnimationClip* clip = NewClip();
    FillClip(*clip, true, false);
    const std::string stored = WriteObject(*clip);
    // Name (4 + 4), type, two bools and padding, then the plain count 0 and
    // the compressed count 3.
    EXPECT_EQ(WordAt(stored, 16), 0);
    // The name takes bytes 0 to 7, the type 8 to 11, and the two bools with padding 12 to 15. That
    // puts the plain curve count at 16 and the compressed one at 20.
    EXPECT_EQ(WordAt(stored, 20), 3);
    // The clip's own curves stay as they were.
    EXPECT_EQ(clip->GetRotationCurves()[2].curve.GetKey(1).time, 2.5f);

    AnimationClip* copy = NewClip("copy");
    ReadObject(*copy, stored);
    for (int i = 0; i < 3; ++i)
    {
        const auto& original = clip->GetRotationCurves()[i].curve;
        const auto& decoded = copy->GetRotationCurves()[i].curve;
        ASSERT_EQ(decoded.GetKeyCount(), 2);
        for (int k = 0; k < 2; ++k)
        {
            // Compression is lossy, so times, values and slopes are compared within a tolerance
            // and not for equality.
            EXPECT_NEAR(decoded.GetKey(k).time, original.GetKey(k).time, 0.01f);
            const Quaternionf a = original.GetKey(k).value, b = decoded.GetKey(k).value;
            // The components are compared directly, so a decoded quaternion with all signs turned
            // fails here although it means the same rotation. The turns are about y, which leaves
            // x and z at zero.
            EXPECT_NEAR(a.y, b.y, 0.005f);
            EXPECT_NEAR(a.w, b.w, 0.005f);
            EXPECT_NEAR(decoded.GetKey(k).inSlope.y, original.GetKey(k).inSlope.y, 0.01f);
        }
    }
}

TEST_F(AnimationClipStoredFormTest, NegativeTimeMessageOncePerWrite)
{
    // Two curves with negative first keys give one message for the whole write. A time of -0.00001
    // is close enough to zero to give none, and an uncompressed write does not report at all.
    struct Case
    {
        float firstTimes[2];
        bool compressed;
        int messages;
    };
    const Case cases[] = {
        { { -0.5f, -0.7f }, true, 1 },
        { { -1e-5f, 0.0f }, true, 0 },
        { { -0.5f, -0.7f }, false, 0 },
    };
    for (const Case& c : cases)
    {
        AnimationClip* clip = NewClip("walk");
        clip->SetCompressed(c.compressed);
        // Every listed time starts a curve of its own, so the first case has two offending curves
        // in one clip.
        for (float t : c.firstTimes)
        {
            QuaternionCurve curve;
            curve.curve.AddKey(KeyframeQuaternion(t, Quaternionf::Identity()));
            curve.curve.AddKey(KeyframeQuaternion(1.0f, Quaternionf::Identity()));
            clip->GetRotationCurves().push_back(curve);
        }
        // The capture starts after the clip is built, which limits it to what the write itself
        // reports.
        LogCapture log;
        WriteObject(*clip);
        int seen = 0;
        // The searched text holds the clip's name, so the message must say which clip is meant;
        // other messages are not counted.
        for (const std::string& message : log.Messages())
            if (message.find("Animation Clip walk contains negative time keys.") != std::string::npos)
                ++seen;
        EXPECT_EQ(seen, c.messages) << c.firstTimes[0];
    }
}

TEST_F(AnimationClipStoredFormTest, WritingMakesAndKeepsADefaultConstant)
{
    AnimationClip* clip = NewClip();
    // Shows that the constant found below comes from the write and was not there from the start.
    ASSERT_EQ(clip->GetMuscleClipConstant(), nullptr);
    WriteObject(*clip);
    const ClipMuscleConstant* constant = clip->GetMuscleClipConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    ASSERT_NE(constant->m_Clip.Get(), nullptr);
    // The write fills the chain down to the binding, so readers of a written clip find no null on
    // the way.
    EXPECT_NE(constant->m_Clip.Get()->m_Binding.Get(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(constant) % 16, 0u);
    // Size 0 reserves nothing: the constant comes from an ordinary first block.
    EXPECT_EQ(clip->GetClipAllocator().BlockCount(), 1);
    // A capacity of 4096 with one block shows that the size of 0 asked for no block of its own.
    EXPECT_EQ(clip->GetClipAllocator().TotalCapacity(), 4096u);
}

TEST_F(AnimationClipStoredFormTest, StoredConstantSizeIsReservedOnlyAsFarAsTheBytesReach)
{
    AnimationClip* source = NewClip();
    // The constant is left at its defaults. The 3000 is a stated size, larger than what the
    // default constant stores, and it travels in the clip's own size field.
    source->AllocateMuscleClip(3000);
    const std::string stored = WriteObject(*source);
    AnimationClip* copy = NewClip("copy");
    ReadObject(*copy, stored);
    EXPECT_EQ(copy->GetMuscleClipSize(), 3000u);
    EXPECT_EQ(copy->GetClipAllocator().BlockCount(), 1);
    // The read reserves the stated size in one piece before it fills the constant, and the records
    // of this clip fit into it without a second block.
    EXPECT_EQ(copy->GetClipAllocator().TotalCapacity(), 3000u);

    // A stated size of nearly 4 GB is cut to what the object's bytes could fill.
    std::string huge = stored;
    // The size precedes the default constant and three empty arrays.
    const size_t sizeOffset = stored.size() - 12 - 1688 - 4;
    // The offset is counted from the end: 12 bytes for three empty array counts, 1688 for the
    // constant and 4 for the size. This holds while the clip has no bindings or events, so the
    // check confirms the place before it is overwritten.
    ASSERT_EQ((uint32_t)WordAt(stored, sizeOffset), 3000u);
    const uint32_t claimed = 0xFFFFFFF0u;
    std::memcpy(&huge[sizeOffset], &claimed, 4);
    AnimationClip* greedy = NewClip("greedy");
    ReadObject(*greedy, huge);
    ASSERT_NE(greedy->GetMuscleClipConstant(), nullptr);
    // The limit is far above what these few stored bytes can fill and far below the claim of
    // 4294967280 bytes.
    EXPECT_LT(greedy->GetClipAllocator().TotalCapacity(), 64u * 1024u);
}

TEST_F(AnimationClipStoredFormTest, TypeTreeOfTheClip)
{
    AnimationClip* clip = NewClip();
    TypeTree root;
    BuildObjectLayout(*clip, root, 0);
    EXPECT_EQ(root.m_Type, "AnimationClip");
    EXPECT_EQ(root.m_Version, 4);
    const char* expected[] = { "m_Name", "m_AnimationType", "m_Compressed", "m_UseHighQualityCurve",
                               "m_RotationCurves", "m_CompressedRotationCurves", "m_PositionCurves", "m_ScaleCurves",
                               "m_FloatCurves", "m_PPtrCurves", "m_SampleRate", "m_WrapMode", "m_Bounds",
                               "m_MuscleClipSize", "m_MuscleClip", "m_ClipBindingConstant", "m_Events" };
    // Must be an ASSERT: the checks below index the collected fields up to 16.
    ASSERT_EQ(root.m_Children.size(), 17u);
    // The children are collected as pointers so that they can be reached by index. The pointers
    // stay good because the tree is not changed any more.
    std::vector<const TypeTree*> fields;
    for (const TypeTree& child : root.m_Children)
        fields.push_back(&child);
    for (size_t i = 0; i < 17; ++i)
        EXPECT_EQ(fields[i]->m_Name, expected[i]);
    EXPECT_EQ(fields[2]->m_MetaFlag & 0x10, 0x10u);
    // Only the second of the two neighbouring bools is asked for the alignment flag, which fits
    // the stored form: both share one padded word.
    EXPECT_EQ(fields[3]->m_MetaFlag & (0x10 | kAlignAfterFieldMeta), 0x10u | kAlignAfterFieldMeta);
    EXPECT_EQ(fields[14]->m_Type, "ClipMuscleConstant");
    EXPECT_EQ(fields[14]->m_Version, 2);
    EXPECT_EQ(fields[15]->m_Type, "AnimationClipBindingConstant");
    // Field 4 is m_RotationCurves. The reference remap test sees the same bit around the
    // references inside a float curve.
    EXPECT_EQ(fields[4]->m_MetaFlag & 1, 1u);

    // Data stored under an earlier field name can be matched through this table. Each of the two
    // names looked up here has exactly one predecessor.
    std::vector<const char*> earlier = EarlierFieldNames("AnimationClip", "m_Compressed");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "m_UseCompression");
    earlier = EarlierFieldNames("AnimationClip", "m_AnimationClipSettings");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "m_MuscleClipInfo");
}

TEST_F(AnimationClipStoredFormTest, UnknownClipTypeIsRepairedOnAwake)
{
    AnimationClip* source = NewClip();
    // Type 7 is not one of the known clip types. The setter takes it as it is, so the wrong value
    // reaches the stored bytes.
    source->SetAnimationType(7);
    source->AllocateMuscleClip(0);
    AnimationClip* copy = NewClip("copy");
    ReadObject(*copy, WriteObject(*source));
    EXPECT_EQ(copy->GetAnimationType(), 7) << "loading checks nothing";
    EXPECT_NE(copy->GetMuscleClipConstant(), nullptr);
    // The wake-up does what the read left undone: the type becomes legacy, and the constant goes
    // because the stored type could not be kept.
    copy->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(copy->GetAnimationType(), kClipTypeLegacy);
    EXPECT_EQ(copy->GetMuscleClipConstant(), nullptr);
}

// ---- constant --------------------------------------------------------------

TEST_F(AnimationClipStoredFormTest, DefaultConstantBytes)
{
    // The allocator is declared first and so destroyed last. The records that the write creates
    // through the scope stay valid until the constant is gone.
    tavrine::memory::ChainedAllocator allocator;
    ClipAllocatorScope scope(&allocator);
    ClipMuscleConstant constant;
    const std::string stored = WriteField(constant);
    // The exact size is asserted first because the offsets below are read without a range check.
    ASSERT_EQ(stored.size(), 1688u);
    EXPECT_EQ(WordAt(stored, 80), 4) << "goal count";
    EXPECT_EQ(FloatAt(stored, 80 + 4 + 28), 1.0f) << "the first goal's rotation w";
    // The goals begin at 84 and take 4 × 56 bytes, which leads to 308. Two hand poses of 148 bytes
    // follow and end at 604, where the muscle count stands.
    EXPECT_EQ(WordAt(stored, 604), 52) << "muscle count";
    EXPECT_EQ(FloatAt(stored, 1112), 1.0f) << "stop time";
    // The count of 134 is followed by that many words, from 1136 up to 1672, each -1 by default.
    EXPECT_EQ(WordAt(stored, 1132), 134);
    for (int i = 0; i < 134; ++i)
        ASSERT_EQ(WordAt(stored, 1136 + 4 * i), -1) << i;
    // These are the last twelve bytes of the record, 1676 + 12 = 1688. One of them, the eighth, is
    // set by default.
    EXPECT_EQ(Hex(stored.substr(1676, 12)), "000000000000000100000000");
    // Writing created the clip record and its binding.
    ASSERT_NE(constant.m_Clip.Get(), nullptr);
    EXPECT_NE(constant.m_Clip.Get()->m_Binding.Get(), nullptr);

    // The two part sizes are checked by themselves, because the offsets above are sums of them.
    HumanGoal goal;
    EXPECT_EQ(WriteField(goal).size(), 56u);
    HandPose hand;
    EXPECT_EQ(WriteField(hand).size(), 148u);
}

TEST_F(AnimationClipStoredFormTest, ConstantReads)
{
    tavrine::memory::ChainedAllocator allocator;
    ClipAllocatorScope scope(&allocator);
    ClipMuscleConstant source;
    source.m_DeltaPose.m_GoalArray.data[0].m_WeightT = 0.25f;
    source.m_DeltaPose.m_GoalArray.data[1].m_WeightT = 0.5f;
    std::string stored = WriteField(source);
    ValueArrayConstant* values = source.m_Clip.Get()->m_Binding.Get();
    (void)values;

    // Two stored goals: the other two keep their values.
    std::string twoGoals = stored;
    const uint32_t two = 2;
    // The goal count stands at byte 80. It is changed together with the erase below; one without
    // the other would shift every field behind the array.
    std::memcpy(&twoGoals[80], &two, 4);
    // Goals 2 and 3 start at 84 + 112 = 196 and take 112 bytes. Removing them leaves the bytes
    // just as a writer with two goals would have laid them out.
    twoGoals.erase(84 + 2 * 56, 2 * 56);
    ClipMuscleConstant target;
    // Marks the two goals that the shortened data does not reach, with values that no default has.
    target.m_DeltaPose.m_GoalArray.data[2].m_WeightT = 9.0f;
    target.m_DeltaPose.m_GoalArray.data[3].m_WeightR = 8.0f;
    ReadField(twoGoals, target);
    EXPECT_EQ(target.m_DeltaPose.m_GoalArray.data[1].m_WeightT, 0.5f);
    EXPECT_EQ(target.m_DeltaPose.m_GoalArray.data[2].m_WeightT, 9.0f);
    EXPECT_EQ(target.m_DeltaPose.m_GoalArray.data[3].m_WeightR, 8.0f);
    // The stop time lies far behind the goal array, so its right value shows that the read moved
    // on by two goals and not by four.
    EXPECT_EQ(target.m_StopTime, 1.0f);

    // An empty value array: a binding record with count 0 and no elements.
    ASSERT_NE(target.m_Clip.Get(), nullptr);
    const ValueArrayConstant* binding = target.m_Clip.Get()->m_Binding.Get();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->m_ValueArray.count, 0u);
    // A count of zero allocates no elements, so the pointer stays null and must not be followed
    // without a look at the count.
    EXPECT_EQ(binding->m_ValueArray.data.Get(), nullptr);

    // Two values and a delta; a second read allocates the arrays anew.
    Clip& clip = *source.m_Clip.Get();
    ValueConstant* entries = static_cast<ValueConstant*>(allocator.Allocate(2 * sizeof(ValueConstant), 4));
    // The third number is the type and the fourth the index, which gives the 7 and 4 expected
    // after reading.
    entries[0] = ValueConstant{ 5, 6, 7, 8 };
    entries[1] = ValueConstant{ 1, 2, 3, 4 };
    // The count and the pointer are set separately and must agree, since the write takes its
    // number of elements from the count.
    clip.m_Binding.Get()->m_ValueArray.count = 2;
    clip.m_Binding.Get()->m_ValueArray.data.Set(entries);
    stored = WriteField(source);
    ClipMuscleConstant twice;
    ReadField(stored, twice);
    const ValueConstant* firstRead = twice.m_Clip.Get()->m_Binding.Get()->m_ValueArray.data.Get();
    ReadField(stored, twice);
    const ValueConstant* secondRead = twice.m_Clip.Get()->m_Binding.Get()->m_ValueArray.data.Get();
    ASSERT_NE(firstRead, nullptr);
    ASSERT_NE(secondRead, nullptr);
    // Reading again does not reuse the array in place. A pointer kept from before still points to
    // the first array and does not see the new values.
    EXPECT_NE(firstRead, secondRead);
    EXPECT_EQ(secondRead[0].m_Type, 7u);
    EXPECT_EQ(secondRead[1].m_Index, 4u);
    EXPECT_EQ(firstRead[1].m_Index, 4u) << "the first read's array stays in the allocator";
}

TEST_F(AnimationClipStoredFormTest, ConstantArraysRefuseCountsPastTheData)
{
    tavrine::memory::ChainedAllocator allocator;
    ClipAllocatorScope scope(&allocator);
    ClipMuscleConstant source;
    std::string stored = WriteField(source);
    // The streamed data count (first word of the clip record) claims a billion words.
    const int32_t claimed = 1 << 30;
    // The count is a word at byte 1072. A billion words would be 4 GiB, far more than the bytes
    // that follow.
    std::memcpy(&stored[1072], &claimed, 4);
    ClipMuscleConstant target;
    LogCapture log;
    ReadField(stored, target);
    ASSERT_NE(target.m_Clip.Get(), nullptr);
    // The array is refused as a whole and stays empty; it is not shortened to the data at hand.
    EXPECT_EQ(target.m_Clip.Get()->m_StreamedClip.data.size(), 0u);
    // The size must be checked before the allocation: the capacity shows that no room was taken
    // for the claimed count.
    EXPECT_LT(allocator.TotalCapacity(), 64u * 1024u);
}

// ---- compressed rotation curves -----------------------------------------

TEST_F(AnimationClipStoredFormTest, DamagedCompressedCurvesLoadEmpty)
{
    // The damage is a plain function pointer, which the lambdas below convert to because they
    // capture nothing.
    struct Case
    {
        const char* name;
        void (*damage)(CompressedAnimationCurve&);
    };
    const Case cases[] = {
        { "more values than times", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems += 1; } },
        { "slopes neither 4n nor 8n", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; } },
        { "bit size over 32", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; } },
        { "too few data bytes", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.resize(1); } },
        { "a time delta that carries the sum past 32 bits",
          [](CompressedAnimationCurve& c) {
              // Added up, 100 + 4294967280 is 4294967380, past the largest 32-bit value of
              // 4294967295. Unchecked, the sum would wrap to 84 and the times would run backwards.
              const uint32_t deltas[] = { 100, 0xFFFFFFF0u };
              PackInts(c.m_Times, deltas, 2);
          } },
    };
    for (const Case& c : cases)
    {
        QuaternionCurves curves(2);
        for (QuaternionCurve& record : curves)
        {
            record.path = "arm";
            record.curve.AddKey(KeyframeQuaternion(0.0f, AxisAngleY(10.0f)));
            record.curve.AddKey(KeyframeQuaternion(1.0f, AxisAngleY(80.0f)));
        }
        CompressedAnimationCurves compressed;
        EXPECT_FALSE(CompressRotationCurves(curves, compressed));
        // Only the second of two equal curves is damaged, so the first one shows that the rest of
        // the list still loads.
        c.damage(compressed[1]);
        // Through the stored form, as a load meets it.
        CompressedAnimationCurves read;
        ReadField(WriteField(compressed), read);
        QuaternionCurves back;
        LogCapture log;
        // The result counts the refused curves, here one.
        EXPECT_EQ(DecompressRotationCurves(read, back, "walk"), 1) << c.name;
        ASSERT_EQ(back.size(), 2u) << c.name;
        EXPECT_EQ(back[0].curve.GetKeyCount(), 2) << c.name;
        EXPECT_EQ(back[1].curve.GetKeyCount(), 0) << c.name;
        // A refused curve keeps its place and path and loses its keys, so the curves behind it do
        // not move to other indices.
        EXPECT_EQ(back[1].path, "arm") << c.name;
        ASSERT_EQ(log.Messages().size(), 1u) << c.name;
        EXPECT_NE(log.Messages()[0].find("Animation Clip walk"), std::string::npos) << c.name;
    }
}

// ---- references ------------------------------------------------------------

TEST_F(AnimationClipStoredFormTest, RemapVisitsEveryReferenceInOrder)
{
    AnimationClip* clip = NewClip();
    FloatCurve field;
    // The IDs are all different and rise in the order in which the references should be visited,
    // which makes the expected list easy to check.
    field.script = PPtr<MonoScript>(10);
    clip->GetFloatCurves().push_back(field);
    PPtrCurve sprites;
    sprites.curve.push_back(PPtrKeyframe{ 0.0f, PPtr<Object>(20) });
    sprites.curve.push_back(PPtrKeyframe{ 1.0f, PPtr<Object>(22) });
    sprites.script = PPtr<MonoScript>(24);
    clip->GetPPtrCurves().push_back(sprites);
    // The third value, 30, is the binding's script. It is held as a plain ID and not as a PPtr,
    // and the remap has to reach it all the same.
    clip->GetBindingConstant().genericBindings.push_back(GenericBinding{ 1, 2, 30, 114, 0, 0 });
    clip->GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>(40));
    AnimationEvent event;
    event.objectReferenceParameter = PPtr<Object>(50);
    clip->AddEvent(event);

    // Records each ID with the meta flags around it and moves it by one.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<std::pair<int, uint32_t>> seen;
        // Returning a changed ID shows two things at once: what was visited, and that the answer
        // is written back into the clip.
        int GenerateInstanceID(int id, uint32_t flags) override
        {
            seen.emplace_back(id, flags);
            return id + 1;
        }
    } recorder;
    ReferenceRemapTransfer remap(0, true);
    // The recorder is declared before the transfer and therefore outlives it, as the transfer
    // holds its address.
    remap.SetGenerateIDFunctor(&recorder);
    clip->SerializeRemapReferences(remap);
    std::vector<int> ids;
    for (const auto& entry : recorder.seen)
        ids.push_back(entry.first);
    // The order is that of the stored fields: float curves, reference curves, bindings with their
    // mapping, then events. Within a reference curve the keys come before the script.
    EXPECT_EQ(ids, (std::vector<int>{ 10, 20, 22, 24, 30, 40, 50 }));
    EXPECT_EQ(recorder.seen.front().second & 1u, 1u) << "inside the flagged curve array";
    // Three spot checks of the write-back, each one above its old ID: 22 became 23, 30 became 31
    // and 50 became 51.
    EXPECT_EQ(clip->GetPPtrCurves()[0].curve[1].value.GetInstanceID(), 23);
    EXPECT_EQ(clip->GetBindingConstant().genericBindings[0].script, 31);
    EXPECT_EQ(clip->GetEvents()[0].objectReferenceParameter.GetInstanceID(), 51);
}
