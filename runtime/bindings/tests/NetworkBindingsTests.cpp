// The networking bindings: every call registered once, with the count each
// managed class declares; a script's BitStream over the packer; calls into
// scripts refused on a thread the runtime does not know.
#include "platform/net/BitStream.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/LentBitStreamPacker.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/core/log/Log.h"
#include "runtime/network/BitstreamPacker.h"
#include "runtime/network/NetworkRPC.h"
#include "runtime/network/NetworkView.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Checks the generated call table and the networking calls scripts make through it. The first test
// walks the table and counts rows by name prefix. The fixture then puts a packer's address into a
// managed stream object, so values travel either through a row's raw function or through the
// script's own overload, and the tests inspect the resulting bits. Log lines collect in one static
// list that is emptied before each fixture test, so counts belong to a single test. The last test
// calls into scripts from a plain std::thread, then repeats one call on its own thread for
// contrast.
TEST(NetworkBindings, EveryNetworkingCallIsRegisteredOnce)
{
    std::set<std::string> names;
    std::map<std::string, int> perClass;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        // insert reports false for a name already in the set, so a row registered twice fails here
        // with its name.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        const std::string name = row.name;
        // rfind at position 0 is a starts-with test. The trailing "::" keeps "Network" from also
        // counting rows such as "QortaEngine.NetworkView::...".
        for (const char* kind :
             {"NetworkPlayer", "NetworkViewID", "NetworkView", "Network", "BitStream", "NetworkMessageInfo", "Ping",
              "MasterServer"})
            if (name.rfind(std::string("QortaEngine.") + kind + "::", 0) == 0)
                ++perClass[kind];
    }
    // The maps must match exactly: a missing row, an extra row, or a class with no rows at all
    // (which gets no entry in perClass) fails the comparison.
    const std::map<std::string, int> expected = {{"NetworkPlayer", 9}, {"NetworkViewID", 5}, {"NetworkView", 12},
                                                 {"Network", 58},      {"BitStream", 11},    {"NetworkMessageInfo", 1},
                                                 {"Ping", 5},          {"MasterServer", 13}};
    EXPECT_EQ(perClass, expected);
}

namespace
{
// A script's BitStream over a packer, as the state callback makes it, and the
// calls a script reaches through it.
class NetworkBitStreamTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        NetworkBindingRows(); // installs the script-state seam
        RecordedNetworkLog().clear();
        SetLogEntryHandler(RecordNetworkLog);
    }
    void TearDown() override
    {
        // The handler comes out before the base teardown, so what that logs is not recorded.
        SetLogEntryHandler(nullptr);
        BindingsTest::TearDown();
    }
    // Static because the log handler is a plain function pointer and has no fixture object to
    // reach.
    static std::vector<std::string>& RecordedNetworkLog()
    {
        static std::vector<std::string> log;
        return log;
    }
    static void RecordNetworkLog(const char* text, int, const char*, int, int, int, int)
    {
        RecordedNetworkLog().emplace_back(text);
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    static int LogCount(const std::string& part)
    {
        int count = 0;
        for (const std::string& line : RecordedNetworkLog())
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
    // The rows take only a packer lent as the serialize call lends it: each
    // stays lent to the end of the test.
    std::vector<std::unique_ptr<LentBitStreamPacker>> lends;
    // Writes the packer's address into the first pointer-sized slot behind the Mono object header.
    // mono_object_new runs no constructor, so that slot is the only field set. The stream holds a
    // bare address, so the packer must stay alive while the stream is used.
    MonoObject* StreamOver(BitstreamPacker& packer)
    {
        lends.push_back(std::make_unique<LentBitStreamPacker>(packer));
        MonoObject* stream = mono_object_new(mono_domain_get(), EngineClass("BitStream"));
        *reinterpret_cast<BitstreamPacker**>(reinterpret_cast<char*>(stream) + sizeof(MonoObject)) = &packer;
        return stream;
    }
    // The script's own BitStream.Serialize overload of that parameter type.
    void Serialize(MonoObject* stream, const char* signature, void* value)
    {
        MonoMethodDesc* desc = mono_method_desc_new(signature, true);
        MonoMethod* method = mono_method_desc_search_in_class(desc, EngineClass("BitStream"));
        // Freed before the assertion, which returns from the function when it fails.
        mono_method_desc_free(desc);
        ASSERT_NE(method, nullptr) << signature;
        // For a ref parameter Mono takes the address of the variable itself, so the script writes
        // straight into the caller's value.
        void* arguments[1] = {value};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, stream, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << signature;
    }
    // Calls the row's native function directly, with no managed code between. This lets a test
    // pass an int that no script bool could hold, such as 2. A missing row is reported as a
    // failure instead of calling through null.
    static void Serializeb(MonoObject* stream, int* value)
    {
        for (const InternalCallRow& row : GeneratedInternalCallRows())
            if (std::string(row.name) == "QortaEngine.BitStream::Serializeb")
                return reinterpret_cast<void (*)(MonoObject*, int*)>(const_cast<void*>(row.function))(stream, value);
        ADD_FAILURE() << "no row for BitStream.Serializeb";
    }
};
} // namespace

TEST_F(NetworkBitStreamTest, ABoolIsOneBitAndReadsBackAsExactlyZeroOrOne)
{
    qnet::BitStream bits;
    BitstreamPacker writer(bits, false);
    int two = 2;
    Serializeb(StreamOver(writer), &two);
    // Writing also normalises the caller's variable, so 2 comes back as 1.
    EXPECT_EQ(two, 1) << "any non-zero int is true";
    int zero = 0;
    Serializeb(StreamOver(writer), &zero);
    ASSERT_EQ(bits.GetNumberOfBitsUsed(), 2u);
    // Bits fill each byte from the top: true then false gives binary 10 in the two bits that 0xC0
    // keeps, which is 0x80.
    EXPECT_EQ(bits.GetData()[0] & 0xC0, 0x80);

    BitstreamPacker reader(bits, true);
    MonoObject* stream = StreamOver(reader);
    // Starting from 7 shows that a read replaces the whole int: changing only the lowest bit would
    // leave 7 or 6.
    int first = 7, second = 7;
    Serializeb(stream, &first);
    Serializeb(stream, &second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // The script's SerializeBool(ref bool) over the same bits.
    bits.ResetReadPointer();
    BitstreamPacker again(bits, true);
    MonoObject* scriptStream = StreamOver(again);
    // One byte, the size of a managed bool. It goes 0 to 1 to 0, so both reads must store their
    // result.
    uint8_t flag = 0;
    Serialize(scriptStream, "QortaEngine.BitStream:SerializeBool(bool&)", &flag);
    EXPECT_EQ(flag, 1);
    Serialize(scriptStream, "QortaEngine.BitStream:SerializeBool(bool&)", &flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(NetworkBitStreamTest, AFloatWithoutItsDeltaUsesOneHundredThousandth)
{
    // A recorded 0: a change strictly below the delta costs only the unchanged bit.
    const float recorded = 0.0f;
    struct Case
    {
        float value;
        bool sent;
    };
    // The values lie on either side of 1e-5. 0.9e-5 is not sent, 1.1e-5 is, and -1.1e-5 shows that
    // the size of the change counts, not its sign.
    for (const Case& c : {Case{0.9e-5f, false}, Case{1.1e-5f, true}, Case{-1.1e-5f, true}})
    {
        qnet::BitStream bits;
        std::vector<uint8_t> record;
        // The earlier state is the four bytes of the recorded float. A fresh stream and record in
        // each case keep the bit count to this one value.
        BitstreamPacker packer(bits, &record, reinterpret_cast<const uint8_t*>(&recorded), 4, false);
        float value = c.value;
        Serialize(StreamOver(packer), "QortaEngine.BitStream:SerializeFloat(single&)", &value);
        EXPECT_EQ(packer.HasWritten(), c.sent) << c.value;
        // A sent float costs the changed bit plus 32 bits of value, 33 in all.
        EXPECT_EQ(bits.GetNumberOfBitsUsed(), c.sent ? 33u : 1u) << c.value;
    }
}

TEST_F(NetworkBitStreamTest, AThreadTheRuntimeDoesNotKnowCallsNoScript)
{
    Qorta::GameObject* object = NewObject("target");
    qnet::BitStream bits;
    // An int is ready to be read, so the read offset checked below shows whether the call got as
    // far as its arguments.
    bits.Write<int32_t>(1);
    BitstreamPacker packer(bits, false);
    NetworkMessageInfo info;
    // Both start opposite to the expected results, so a call that never ran would fail the test.
    bool serialized = true, invoked = false;
    std::thread foreign([&] {
        serialized = SerializeScriptState(*object, packer, info);
        invoked = InvokeRPCOnGameObject(*object, "Ints", bits, qnet::SystemAddress(), NetworkViewID(), 0, nullptr);
    });
    // The results are written through captured references, so they may be read only after the
    // join.
    foreign.join();
    EXPECT_FALSE(serialized);
    EXPECT_TRUE(invoked) << "handled: no other script is tried";
    // One line for each of the two refused calls.
    EXPECT_EQ(LogCount("Thread is not attached to scripting runtime"), 2);
    EXPECT_EQ(LogCount("does not exist in any script"), 0);
    EXPECT_EQ(bits.GetReadOffset(), 0u) << "no argument was read";

    // This thread is attached: the lookup runs and finds no script.
    EXPECT_FALSE(InvokeRPCOnGameObject(*object, "Ints", bits, qnet::SystemAddress(), NetworkViewID(), 0, nullptr));
    // The count was 0 after the foreign thread, so this line comes from the call just made.
    EXPECT_EQ(LogCount("does not exist in any script attached to'target'"), 1);
}
