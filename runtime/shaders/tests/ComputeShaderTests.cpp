// Compute shaders and buffers: the runtime tables a stored description turns
// into, parameter writes and their dirty bits across kernels, texture and
// buffer bindings, dispatch on devices with and without compute, refused
// descriptions, the stored form, and buffer transfers in whole elements.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/shaders/ComputeBuffer.h"
#include "runtime/shaders/ComputeShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Stands in for a GPU: each compute call is stored as plain numbers and strings that the tests
// compare whole. The handles it gives out are made-up values that can be recognised in later
// calls.
class ComputeTestDevice : public RecordingGfxDevice
{
public:
    // The handle is 0x1000 plus the number of programs so far, counted after the new one is added.
    // The first is 0x1001, so a handle is never null, and DispatchCompute can turn it back into 1,
    // 2 and so on. It points at nothing and must not be dereferenced.
    ComputeProgramHandle* MakeComputeProgram(const uint8_t* code, size_t size) override
    {
        programs.emplace_back(reinterpret_cast<const char*>(code), size);
        return reinterpret_cast<ComputeProgramHandle*>((uintptr_t)(0x1000 + programs.size()));
    }
    // The handle comes by reference and is cleared here, so the caller is not left holding a
    // released program.
    void ReleaseComputeProgram(ComputeProgramHandle*& program) override
    {
        ++releasedPrograms;
        program = nullptr;
    }
    // The size is encoded in the handle: buffers of 16, 8 and 4 bytes become 516, 508 and 504,
    // which lets an upload show which buffer sits at which index.
    void MakeComputeConstantBuffers(int count, const int* sizes, intptr_t* handles) override
    {
        for (int i = 0; i < count; ++i)
            handles[i] = 500 + sizes[i];
    }
    void ReleaseComputeConstantBuffers(int count, intptr_t*) override { releasedConstantBuffers += count; }
    void UploadComputeConstants(int count, const intptr_t* handles, uint32_t dirtyMask, int dataSize, const void* data,
                                const int*, const int*, const int* bindPoints) override
    {
        // The block is copied at the time of the call, since later parameter writes change the
        // shader's memory in place.
        Upload upload{count, dirtyMask, std::string(static_cast<const char*>(data), (size_t)dataSize), {}};
        for (int i = 0; i < count; ++i)
            upload.handlesAndBinds.push_back({(int)handles[i], bindPoints[i]});
        uploads.push_back(upload);
    }
    // Only IDs and the output bind points are kept; the unnamed arguments are not checked by these
    // tests.
    void BindComputeResources(int textureCount, const int* textureIDs, const int*, int, const int*, int inputCount,
                              const int* inputIDs, const int*, int outputCount, const int* outputBufferIDs,
                              const int* outputTextureIDs, const int* outputBindPoints) override
    {
        Binding binding;
        binding.textures.assign(textureIDs, textureIDs + textureCount);
        binding.inputs.assign(inputIDs, inputIDs + inputCount);
        // An output slot can hold a buffer or a texture, so both IDs are recorded next to the bind
        // point.
        for (int i = 0; i < outputCount; ++i)
            binding.outputs.push_back({outputBufferIDs[i], outputTextureIDs[i], outputBindPoints[i]});
        bindings.push_back(binding);
    }
    void DispatchCompute(ComputeProgramHandle* program, int x, int y, int z) override
    {
        dispatches.push_back({(int)(reinterpret_cast<uintptr_t>(program) - 0x1000), x, y, z});
    }
    // Writes are stored with a positive size and reads with a negative one, so a single list shows
    // both order and direction.
    void WriteComputeBuffer(int id, const void*, int size) override { transfers.push_back({id, size}); }
    void ReadComputeBuffer(int id, void* data, int size) override
    {
        // Really fills the destination, so a size larger than the caller's array would overrun it
        // instead of passing unnoticed.
        std::memset(data, 0xAB, (size_t)size);
        transfers.push_back({id, -size});
    }
    void CopyAppendCounter(int source, int destination, int offset) override
    {
        counterCopies.push_back({source, destination, offset});
    }

    // Bit i of dirtyMask stands for constant buffer i, and data is the whole constant block, not
    // just its dirty parts.
    struct Upload
    {
        int count;
        uint32_t dirtyMask;
        std::string data;
        std::vector<std::vector<int>> handlesAndBinds;
    };
    struct Binding
    {
        std::vector<int> textures, inputs;
        std::vector<std::vector<int>> outputs;
    };
    std::vector<std::string> programs;
    int releasedPrograms = 0;
    int releasedConstantBuffers = 0;
    std::vector<Upload> uploads;
    std::vector<Binding> bindings;
    std::vector<std::vector<int>> dispatches, counterCopies;
    std::vector<std::vector<int>> transfers;
};

ComputeShaderResource Resource(const char* name, int bindPoint) { return {FastPropertyName(name), bindPoint}; }

// Sets just the name and offset; the other fields keep their defaults, as the parameter writes
// tested here go by byte count.
ComputeShaderParam Param(const char* name, int offset)
{
    ComputeShaderParam param;
    param.name = FastPropertyName(name);
    param.offset = offset;
    return param;
}

class ComputeShaderTest : public ::testing::Test
{
protected:
    // The registry is torn down and set up again for each test, so no state carries over. Object
    // must be registered before the classes that are looked up later.
    void SetUp() override
    {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        // A function-local static is initialised once per process, so ComputeShader is registered
        // by the first test only, while RegisterAllClasses runs for each test.
        static const bool registered = [] {
            RegisterClass_ComputeShader();
            return true;
        }();
        (void)registered;
        RegisterAllClasses();
        // The device has to be current before any shader awakes, because programs and constant
        // buffers are made on it at that point.
        m_Device = QORTA_NEW(ComputeTestDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        GetGfxCaps().supportsComputeShaders = 1;
    }
    void TearDown() override
    {
        // Shaders go first, while the recording device is still current and the class registry
        // still exists.
        for (ComputeShader* shader : m_Shaders)
            DestroyObjectNoChecks(shader);
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
        Object::CleanupRegistry();
    }

    // The shader is remembered for TearDown, so tests must not destroy it themselves.
    ComputeShader* NewShader()
    {
        ComputeShader* shader = static_cast<ComputeShader*>(
            Object::CreateByClassID(kClassComputeShader, 0, kMemShader, kCreateObjectDefault));
        m_Shaders.push_back(shader);
        return shader;
    }

    // Two kernels sharing buffer "Shared" (16 bytes); "Own" (8 bytes) is read
    // by kernel 0 only; "Unused" by neither. "x" sits in both Shared and Own.
    ComputeShader* TwoKernelShader()
    {
        // In the constant block Shared takes bytes 0 to 15, Own 16 to 23 and Unused 24 to 27. "x"
        // therefore lives at 0 and at 16 + 4 = 20, and "late" at 14 has just two bytes before
        // Shared ends.
        ComputeShader* shader = NewShader();
        ComputeShaderCB shared{FastPropertyName("Shared"), 16, {Param("x", 0), Param("y", 12), Param("late", 14)}};
        ComputeShaderCB own{FastPropertyName("Own"), 8, {Param("x", 4)}};
        ComputeShaderCB unused{FastPropertyName("Unused"), 4, {}};
        shader->ConstantBuffers() = {shared, own, unused};
        ComputeShaderKernel first;
        first.name = FastPropertyName("First");
        first.cbs = {Resource("Shared", 0), Resource("Own", 1), Resource("Missing", 7)};
        // "Both" is listed here and among the outputs below, so one name has to reach two tables.
        first.textures = {Resource("Tex", 2), Resource("Both", 3)};
        first.builtinSamplers = {{5, 9}};
        first.inBuffers = {Resource("In", 4)};
        first.outBuffers = {Resource("Both", 5), Resource("Out", 6)};
        // The two kernels have code of different length and content, so the recorded programs show
        // which kernel came first.
        first.code = {1, 2, 3};
        ComputeShaderKernel second;
        second.name = FastPropertyName("Second");
        second.cbs = {Resource("Shared", 2)};
        second.code = {4};
        shader->Kernels() = {first, second};
        // The runtime tables are built from the description here, so everything above must be
        // filled in before this call.
        shader->AwakeAfterLoad(0);
        return shader;
    }

    ComputeTestDevice* m_Device = nullptr;
    std::vector<ComputeShader*> m_Shaders;
};

TEST_F(ComputeShaderTest, TheDescriptionBecomesFlatTablesAndOneConstantBlock)
{
    ComputeShader* shader = TwoKernelShader();
    ASSERT_EQ(shader->KernelCount(), 2);
    EXPECT_EQ(m_Device->programs, (std::vector<std::string>{"\x01\x02\x03", "\x04"}));
    const ComputeKernelBindings* first = shader->KernelBindings(0);
    EXPECT_EQ(first->constantBufferBindPoints[0], 0);
    EXPECT_EQ(first->constantBufferBindPoints[1], 1);
    EXPECT_EQ(first->constantBufferBindPoints[2], -1); // no kernel entry; "Missing" matches no buffer
    // A sampler is packed into one integer, the first value in the upper 16 bits and the second in
    // the lower.
    EXPECT_EQ(first->samplers[0], (9 | (5 << 16)));
    EXPECT_EQ(shader->KernelBindings(1)->constantBufferBindPoints[0], 2);
    EXPECT_EQ(shader->KernelBindings(1)->constantBufferBindPoints[1], -1);
    // Index 2 is one past the last kernel and gives null rather than a neighbouring entry.
    EXPECT_EQ(shader->KernelBindings(2), nullptr);
    // Back to back, no alignment between buffers.
    EXPECT_EQ(shader->ConstantDataSize(), 28);
    // The offsets are running sums of the sizes: 16, then 16 + 8 = 24, with 4 more bytes making
    // the total of 28.
    EXPECT_EQ(shader->ConstantBufferOffset(1), 16);
    EXPECT_EQ(shader->ConstantBufferOffset(2), 24);
    EXPECT_EQ(shader->FindKernel(FastPropertyName("Second")), 1);
    EXPECT_EQ(shader->FindKernel(FastPropertyName("Third")), -1);

    // A second awake rebuilds from scratch: values and bindings back to 0.
    const float one = 1.0f;
    // Leaves a dirty value and a bound texture behind, so that the second awake has something to
    // wipe.
    shader->SetParamBytes(FastPropertyName("y"), 4, &one);
    shader->SetTexture(0, FastPropertyName("Tex"), 77);
    shader->AwakeAfterLoad(0);
    // Both programs and all three constant buffers of the first awake are given back before new
    // ones replace them; otherwise each reload would leak a set.
    EXPECT_EQ(m_Device->releasedPrograms, 2);
    EXPECT_EQ(m_Device->releasedConstantBuffers, 3);
    EXPECT_EQ(shader->DirtyConstantBuffers(), 0u);
    EXPECT_EQ(shader->KernelBindings(0)->textureIDs[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shader->ConstantData()), 28), std::string(28, '\0'));
}

TEST_F(ComputeShaderTest, ParameterWritesGoToEveryBufferDeclaringTheNameUntilOneDoesNotFit)
{
    struct Case
    {
        const char* name;
        int bytes;
        uint32_t dirty;
        std::vector<int> writtenAt; // offsets in the constant block holding 0x11
    };
    // In dirty, bit 0 is Shared and bit 1 is Own. A write fits while offset + bytes does not pass
    // the buffer's size: "late" reaches 14 + 2 = 16, exactly Shared's end, while 8 bytes for "x"
    // would reach 4 + 8 = 12 in Own, which has 8.
    const Case cases[] = {
        {"x", 4, 0b011, {0, 1, 2, 3, 20, 21, 22, 23}}, // in Shared at 0 and in Own at 4
        {"y", 4, 0b001, {12, 13, 14, 15}},
        {"y", 5, 0b000, {}},  // 12 + 5 passes Shared's 16 bytes: nothing written
        {"x", 8, 0b001, {0, 1, 2, 3, 4, 5, 6, 7}}, // fits Shared, not Own: the write stops there
        {"late", 2, 0b001, {14, 15}},
        {"nothing", 4, 0b000, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bytes));
        // A new shader for each case starts with clean bits and zeroed constants, so each 0x11
        // found below comes from this one write.
        ComputeShader* shader = TwoKernelShader();
        // Eight bytes cover the largest write in the table.
        const std::vector<uint8_t> value(8, 0x11);
        shader->SetParamBytes(FastPropertyName(c.name), c.bytes, value.data());
        EXPECT_EQ(shader->DirtyConstantBuffers(), c.dirty);
        std::vector<int> written;
        for (int i = 0; i < shader->ConstantDataSize(); ++i)
            if (shader->ConstantData()[i] == 0x11)
                written.push_back(i);
        EXPECT_EQ(written, c.writtenAt);
    }
    // An empty script array: no bytes and no data, the buffer still marked.
    ComputeShader* shader = TwoKernelShader();
    shader->SetParamBytes(FastPropertyName("y"), 0, nullptr);
    EXPECT_EQ(shader->DirtyConstantBuffers(), 0b001u);
}

TEST_F(ComputeShaderTest, ADispatchSendsDirtyBuffersAndClearsOnlyThoseItsKernelUses)
{
    ComputeShader* shader = TwoKernelShader();
    const float value = 2.0f;
    // "x" is declared in two buffers, so one write marks both Shared and Own.
    shader->SetParamBytes(FastPropertyName("x"), 4, &value);
    ASSERT_EQ(shader->DirtyConstantBuffers(), 0b011u);

    // Kernel 1 binds Shared alone, so bit 0 is cleared and Own keeps its bit. Clearing both would
    // lose Own's new value for kernel 0, which has not run yet.
    shader->Dispatch(1, 4, 5, 6); // uses Shared only
    EXPECT_EQ(shader->DirtyConstantBuffers(), 0b010u);
    shader->Dispatch(0, 1, 1, 1); // Shared is clean now, Own still dirty
    EXPECT_EQ(shader->DirtyConstantBuffers(), 0u);

    ASSERT_EQ(m_Device->uploads.size(), 2u);
    // The device gets the full mask as it stood before clearing, including buffers that this
    // kernel does not bind; the bind point of -1 marks those.
    EXPECT_EQ(m_Device->uploads[0].dirtyMask, 0b011u);
    EXPECT_EQ(m_Device->uploads[1].dirtyMask, 0b010u);
    EXPECT_EQ(m_Device->uploads[0].data.size(), 28u);
    // The first number is the handle, 500 plus the size, and the second is kernel 1's bind point:
    // 2 for Shared, -1 for the two buffers it does not use.
    EXPECT_EQ(m_Device->uploads[0].handlesAndBinds,
              (std::vector<std::vector<int>>{{516, 2}, {508, -1}, {504, -1}}));
    // Programs count from 1, so kernel 1 appears as program 2, followed by its group counts.
    EXPECT_EQ(m_Device->dispatches, (std::vector<std::vector<int>>{{2, 4, 5, 6}, {1, 1, 1, 1}}));
}

TEST_F(ComputeShaderTest, TexturesAndBuffersBindByNameAndShareOutputSlots)
{
    ComputeShader* shader = TwoKernelShader();
    shader->SetTexture(0, FastPropertyName("Both"), 31); // a texture slot and an output slot
    shader->SetBuffer(0, FastPropertyName("In"), 41);
    shader->SetBuffer(0, FastPropertyName("Out"), 42);
    // Kernel indices past the end and below zero are both ignored; neither ID 1 turns up in the
    // bindings checked below.
    shader->SetTexture(5, FastPropertyName("Tex"), 1); // no such kernel
    shader->SetBuffer(-1, FastPropertyName("In"), 1);
    shader->Dispatch(0, 1, 1, 1);
    ASSERT_EQ(m_Device->bindings.size(), 1u);
    const ComputeTestDevice::Binding& bound = m_Device->bindings[0];
    // Tex was never set and is still passed as 0, so slots keep their positions whether or not
    // they are bound.
    EXPECT_EQ(bound.textures, (std::vector<int>{0, 31}));
    EXPECT_EQ(bound.inputs, (std::vector<int>{41}));
    // The top bit of the bind point says that the slot holds a texture: 5 becomes 0x80000005 for
    // "Both", while "Out" holds a buffer and stays 6.
    EXPECT_EQ(bound.outputs, (std::vector<std::vector<int>>{{0, 31, int(0x80000005u)}, {42, 0, 6}}));

    // A buffer bound where a texture was clears the texture bit.
    shader->SetBuffer(0, FastPropertyName("Both"), 43);
    shader->Dispatch(0, 1, 1, 1);
    // The old texture ID 31 stays in the slot beside buffer 43. The cleared bit, not a zero ID, is
    // what shows that the buffer now counts.
    EXPECT_EQ(m_Device->bindings[1].outputs[0], (std::vector<int>{43, 31, 5}));
}

TEST_F(ComputeShaderTest, WithoutComputeSupportADispatchLogsAndReachesNoDevice)
{
    ComputeShader* shader = TwoKernelShader();
    // Support is withdrawn after the shader has loaded, which shows that Dispatch checks it on
    // each call and not only at load.
    GetGfxCaps().supportsComputeShaders = 0;
    LogCapture capture;
    shader->Dispatch(0, 1, 1, 1);
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"Platform does not support compute shaders\n"}));
    GetGfxCaps().supportsComputeShaders = 1;
    // Two kernels make index 2 the first invalid one. The message count below stays at 1, so this
    // call adds no log line.
    shader->Dispatch(2, 1, 1, 1); // no such kernel: silent
    EXPECT_TRUE(m_Device->uploads.empty());
    EXPECT_TRUE(m_Device->dispatches.empty());
    EXPECT_EQ(capture.Messages().size(), 1u);

    // A shader with no constant buffers dispatches with an empty block.
    ComputeShader* bare = NewShader();
    ComputeShaderKernel kernel;
    kernel.name = FastPropertyName("Main");
    bare->Kernels() = {kernel};
    bare->AwakeAfterLoad(0);
    // The upload call is still made when there are no constant buffers, with a count of 0 and no
    // data.
    bare->Dispatch(0, 2, 2, 2);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].count, 0);
    EXPECT_TRUE(m_Device->uploads[0].data.empty());
}

TEST_F(ComputeShaderTest, DescriptionsPastTheTablesAreRefusedAtLoad)
{
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Case
    {
        const char* what;
        void (*grow)(ComputeShader&);
    };
    // Each case breaks a single limit: 17 entries where a table holds 16, a negative size, or a
    // buffer larger than 65536 bytes.
    const Case cases[] = {
        {"17 constant buffers",
         [](ComputeShader& s) { s.ConstantBuffers().assign(17, ComputeShaderCB{FastPropertyName("B"), 4, {}}); }},
        {"17 textures", [](ComputeShader& s) { s.Kernels()[0].textures.assign(17, Resource("T", 0)); }},
        {"17 samplers", [](ComputeShader& s) { s.Kernels()[0].builtinSamplers.assign(17, {0, 0}); }},
        {"17 inputs", [](ComputeShader& s) { s.Kernels()[0].inBuffers.assign(17, Resource("I", 0)); }},
        {"17 outputs", [](ComputeShader& s) { s.Kernels()[0].outBuffers.assign(17, Resource("O", 0)); }},
        {"17 kernel buffers", [](ComputeShader& s) { s.Kernels()[0].cbs.assign(17, Resource("C", 0)); }},
        {"a negative size",
         [](ComputeShader& s) { s.ConstantBuffers().assign(1, ComputeShaderCB{FastPropertyName("B"), -4, {}}); }},
        // A few stored bytes must not claim gigabytes of zeroed values.
        {"a buffer past 64 KiB",
         [](ComputeShader& s) { s.ConstantBuffers().assign(1, ComputeShaderCB{FastPropertyName("B"), 65537, {}}); }},
        {"a buffer of 2 GiB",
         [](ComputeShader& s) { s.ConstantBuffers().assign(1, ComputeShaderCB{FastPropertyName("B"), 0x7FFFFFF0, {}}); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComputeShader* shader = NewShader();
        // One kernel must exist before grow runs, because several of the lambdas write to
        // Kernels()[0].
        shader->Kernels().resize(1);
        c.grow(*shader);
        LogCapture capture;
        shader->AwakeAfterLoad(0);
        EXPECT_EQ(capture.Messages().size(), 1u);
        // A refused description leaves the shader empty, with no kernels and no constant block,
        // rather than partly loaded.
        EXPECT_EQ(shader->KernelCount(), 0);
        EXPECT_EQ(shader->ConstantData(), nullptr);
        // Scripts may go on using a refused shader, so writes, bindings and dispatches must all do
        // nothing in that state.
        shader->SetParamBytes(FastPropertyName("B"), 4, "abcd");
        shader->SetTexture(0, FastPropertyName("T"), 1);
        shader->Dispatch(0, 1, 1, 1);
        EXPECT_TRUE(m_Device->dispatches.empty());
    }
    // Exactly 16 of each still loads.
    ComputeShader* full = NewShader();
    full->Kernels().resize(1);
    full->Kernels()[0].textures.assign(16, Resource("T", 0));
    // The size limit holds for each buffer, not for their sum: sixteen of 65536 bytes make a block
    // of 1048576. Repeating the name "B" is accepted too.
    full->ConstantBuffers().assign(16, ComputeShaderCB{FastPropertyName("B"), 65536, {}});
    full->AwakeAfterLoad(0);
    EXPECT_EQ(full->KernelCount(), 1);
    EXPECT_EQ(full->ConstantDataSize(), 16 * 65536);
}

// Builds a stored string: a 32-bit length, the characters, then zeros up to a multiple of 4. "cs"
// takes 4 + 2 = 6 bytes and is padded to 8, while the length still says 2.
std::string Text(const char* text)
{
    std::string bytes = Words({(int32_t)std::strlen(text)}) + text;
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    return bytes;
}

TEST_F(ComputeShaderTest, TheStoredFormMatchesHandAssembledBytesBothWays)
{
    // The four zeros after the cb are the counts of the empty texture, sampler, input and output
    // lists. The code bytes are given an explicit length of 4 because their padding byte is a
    // zero, which would otherwise end the string early.
    const std::string stored = Text("cs") +
                               // kernels: one, with one cb, no textures, samplers or buffers, 3 code bytes
                               Words({1}) + Text("k") + Words({1}) + Text("CB") + Words({3}) + Words({0, 0, 0, 0}) +
                               Words({3}) + std::string("\x07\x08\x09\0", 4) +
                               // constant buffers: "CB", 16 bytes, param "x" at 4
                               Words({1}) + Text("CB") + Words({16, 1}) + Text("x") + Words({5, 4, 0, 1, 2});
    ComputeShader* shader = NewShader();
    // The description is read without an awake, so the checks below see the stored fields and not
    // the runtime tables.
    ReadWithBody(*shader, stored);
    EXPECT_STREQ(shader->GetObjectName(), "cs");
    ASSERT_EQ(shader->Kernels().size(), 1u);
    const ComputeShaderKernel& kernel = shader->Kernels()[0];
    EXPECT_STREQ(kernel.name.GetName(), "k");
    ASSERT_EQ(kernel.cbs.size(), 1u);
    EXPECT_EQ(kernel.cbs[0].bindPoint, 3);
    EXPECT_EQ(kernel.code, (std::vector<uint8_t>{7, 8, 9}));
    ASSERT_EQ(shader->ConstantBuffers().size(), 1u);
    const ComputeShaderParam& param = shader->ConstantBuffers()[0].params.at(0);
    // Lists the fields in stored order, so two swapped fields would show up as a mismatch.
    EXPECT_EQ(std::vector<int>({param.type, param.offset, param.arraySize, param.rowCount, param.colCount}),
              std::vector<int>({5, 4, 0, 1, 2}));
    // Writing must reproduce the input byte for byte, padding included, so reader and writer
    // cannot drift apart in the same way unnoticed.
    EXPECT_EQ(WriteWithBody(*shader), stored);
}

TEST_F(ComputeShaderTest, BufferTransfersMoveWholeElementsWithinTheBuffer)
{
    struct Case
    {
        int count, stride, length, moved;
    };
    // The size moved is the smaller of length and count * stride, cut down to whole elements: 10
    // bytes at stride 4 give 2 elements, so 8 bytes, and 100 are capped at 4 * 4 = 16. A zero or
    // negative count or stride moves nothing.
    const Case cases[] = {
        {4, 4, 10, 8}, {4, 4, 100, 16}, {4, 4, 3, 0}, {4, 0, 16, 0}, {-4, 4, 16, 0}, {4, -4, 16, 0}, {10, 16, 160, 160},
    };
    // Large enough for the biggest real transfer of 160 bytes, as the test device fills the array
    // on reads.
    std::vector<uint8_t> data(200, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.stride) + " <- " + std::to_string(c.length));
        m_Device->transfers.clear();
        ComputeBuffer buffer(c.count, c.stride, 0);
        // Even a buffer with a useless count or stride gets an ID.
        EXPECT_NE(buffer.bufferID, 0);
        buffer.InternalSetData(data.data(), c.length);
        buffer.InternalGetData(data.data(), c.length);
        // Null data must not reach the device: the expected list holds one write and one read,
        // with no third entry.
        buffer.InternalSetData(nullptr, c.length);
        if (c.moved == 0)
            EXPECT_TRUE(m_Device->transfers.empty());
        else
            EXPECT_EQ(m_Device->transfers, (std::vector<std::vector<int>>{{buffer.bufferID, c.moved},
                                                                          {buffer.bufferID, -c.moved}}));
    }
}

TEST_F(ComputeShaderTest, OnlyBuffersWithACounterCopyTheirCount)
{
    // Only the flags differ: append and counter buffers carry a count, plain and target do not.
    ComputeBuffer plain(4, 4, 0), append(4, 4, kComputeBufferAppend), counter(4, 4, kComputeBufferCounter),
        target(4, 4, 0);
    // Neither a source without a counter nor a null target results in a device call.
    ComputeBuffer::CopyCount(&plain, &target, 0);
    ComputeBuffer::CopyCount(&append, nullptr, 0);
    ComputeBuffer::CopyCount(&append, &target, 4);
    ComputeBuffer::CopyCount(&counter, &target, 8);
    // Just the last two calls arrive, with the source first and the byte offsets 4 and 8 passed on
    // unchanged.
    EXPECT_EQ(m_Device->counterCopies, (std::vector<std::vector<int>>{{append.bufferID, target.bufferID, 4},
                                                                      {counter.bufferID, target.bufferID, 8}}));
}
} // namespace
