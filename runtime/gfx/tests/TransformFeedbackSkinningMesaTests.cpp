// Transform-feedback skinning: which transport carries the bones for a bone
// count and device limits, what the GPU writes into the destination buffer
// (checked against the blend computed here), the job queue, and a program
// that fails to build.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLScriptedDriver.h"
#include "runtime/gfx/gles/TransformFeedbackSkinningGLES30.h"
#include "runtime/gfx/gles/VBOGLES30.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"

#include <cmath>
#include <random>

namespace
{
// Drives skinning records through a GLES 3 device on Mesa and compares what they choose and write
// with values worked out on the CPU. A record gets its layout from MakeInfo, then a destination,
// source vertices and bones. UpdateSourceBones settles the transport and the program, and
// SkinToBuffer queues the job or runs the queue. ReadBack then maps the destination's current
// buffer. The device limits live in the global GfxCaps, so a test has to set them before it hands
// bones to a record.
constexpr uint32_t kPos = GPUSkinningInfo::kChannelPosition;
constexpr uint32_t kNormal = GPUSkinningInfo::kChannelNormal;
constexpr uint32_t kTangent = GPUSkinningInfo::kChannelTangent;

class TransformFeedbackSkinningTest : public GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside SetUpDevice returns only from that helper, so SetUp has to ask
        // for the failure itself before it touches a device that may not exist.
        SetUpDevice(kGfxRendererOpenGLES30);
        if (HasFatalFailure())
            return;
        // Programs are kept by key beyond the record that asked for them. Starting without them
        // makes the failing-program test see its message however many tests ran before.
        ReleaseSkinningPrograms();
    }
    void TearDown() override
    {
        // Records go first because they point at their VBOs through SetDestVBO, and both go before
        // the device that made them.
        for (GPUSkinningInfo* info : m_Infos)
            Device().ReleaseGpuSkinningInfo(info);
        for (VBO* vbo : m_VBOs)
            Device().ReleaseVBO(vbo);
        TearDownDevice();
    }
    // The unchecked cast holds because SetUp asks for the GLES 3 renderer and no other.
    GfxDeviceGLES30& Device() { return static_cast<GfxDeviceGLES30&>(*m_Device); }

    TransformFeedbackSkinningInfo* MakeInfo(uint32_t mask, int bonesPerVertex, int vertexCount)
    {
        GPUSkinningInfo* info = Device().MakeGpuSkinningInfo();
        // The record is listed before it is configured, so TearDown releases it even when an
        // assertion ends the test early.
        m_Infos.push_back(info);
        info->SetChannelMask(mask);
        info->SetBonesPerVertex(bonesPerVertex);
        info->SetVertexCount(vertexCount);
        // The stride is in bytes, four per float: position and normal give 6 floats and 24 bytes,
        // and a tangent raises that to 10 floats and 40 bytes. A test may set another stride
        // afterwards.
        info->SetStride(FloatsPerVertex(mask) * 4);
        return static_cast<TransformFeedbackSkinningInfo*>(info);
    }
    // A destination of the skinned layout: its first stream is what the
    // transform feedback writes.
    GLES3VBO* MakeDestination(uint32_t mask, int vertexCount)
    {
        GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().MakeVBO());
        m_VBOs.push_back(vbo);
        // Value initialisation leaves the data pointer null, so this upload describes a layout and
        // a vertex count but brings no vertices. What ReadBack finds later has to come from the
        // feedback.
        VertexBufferData data{};
        // One channel bit is set whatever the mask. The stride alone makes room for the normal and
        // tangent floats, and its largest value here, 40, fits the eight-bit field.
        data.streams[0].channelMask = 1;
        data.streams[0].stride = uint8_t(FloatsPerVertex(mask) * 4);
        data.vertexCount = vertexCount;
        vbo->UploadVertexData(data);
        return vbo;
    }
    // Position is counted even if its bit is absent. The possible sums are 3, 6 with a normal, 7
    // with only a tangent and 10 with both.
    static int FloatsPerVertex(uint32_t mask)
    {
        return 3 + ((mask & kNormal) ? 3 : 0) + ((mask & kTangent) ? 4 : 0);
    }
    // The written floats of the destination's current buffer.
    static std::vector<float> ReadBack(GLES3VBO& vbo, int floats)
    {
        const GLES3VBOStream& stream = vbo.GetGLStream(0);
        // The stream may own several buffers, and current selects the one in use, so this must be
        // read after SkinToBuffer and not before it.
        DataBufferGLES30* buffer = stream.buffers[stream.current];
        // The filler is far outside anything the blend can produce from these inputs, so a failed
        // mapping shows up as wrong floats instead of as plausible zeros.
        std::vector<float> out(size_t(floats), -12345.0f);
        const float* mapped = static_cast<const float*>(buffer->Map(0, floats * 4, GL_MAP_READ_BIT));
        if (mapped != nullptr)
            std::copy(mapped, mapped + floats, out.begin());
        buffer->Unmap();
        return out;
    }

    // Plain pointers to objects the device made. TearDown hands them back to the device, so a test
    // must not release one itself.
    std::vector<GPUSkinningInfo*> m_Infos;
    std::vector<VBO*> m_VBOs;
};

// Builds an affine bone from random values: diagonal entries fall in 0.5 to 2.5 and the other
// written ones in -1 to 1. The loop stops at row 3, so the last row keeps what the constructor
// set.
Matrix4x4f BoneMatrix(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Matrix4x4f m;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) = value(random) + (row == column ? 1.5f : 0.0f);
    return m;
}

TEST_F(TransformFeedbackSkinningTest, TheBoneCountAndTheLimitsChooseTheTransport)
{
    // 1024 components are 256 vec4s and a bone takes three. Room for 32 bones needs 96 vec4s and
    // fits the array. Room for 104 needs 312 and does not, but its 4992 bytes fit a 16384-byte
    // block.
    GfxCaps& caps = GetGfxCaps();
    caps.maxVertexUniformComponents = 1024;
    caps.maxUniformBlockSize = 16384;
    caps.hasUniformBufferSkinning = 1;
    std::vector<Matrix4x4f> bones(100);
    struct Case
    {
        int bones;
        // The bone count rounded up to a multiple of eight, so 30 gives 32, 100 gives 104 and 40
        // stays 40. Zero stays zero.
        int capacity;
        TFMethod::Kind kind;
        const char* declaration;
    } const cases[] = {
        {30, 32, TFMethod::kUniform, "uniform vec4 bones[max_bone_count*3];"},
        {100, 104, TFMethod::kUniformBuffer, "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;"},
        {0, 0, TFMethod::kUniform, "uniform vec4 bones[max_bone_count*3];"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bones);
        TransformFeedbackSkinningInfo* info = MakeInfo(kPos | kNormal, 4, 4);
        LogCapture quiet; // capacity 0 cannot compile
        // This one call picks the method, sets the capacity and tries to build the program, which
        // is why the getters are read only after it.
        info->UpdateSourceBones(c.bones, bones.data());
        EXPECT_EQ(c.capacity, info->GetBoneCapacity());
        ASSERT_NE(nullptr, info->GetMethod());
        EXPECT_EQ(c.kind, info->GetMethod()->GetKind());
        // The shader text is generated again from the expected kind and capacity, so its
        // declarations can be checked even for the case that has no working program.
        const std::string text = GenerateSkinningVertexShader(kPos | kNormal, 4, c.kind, c.capacity);
        EXPECT_NE(std::string::npos, text.find(c.declaration));
        EXPECT_NE(std::string::npos, text.find("const int max_bone_count = " + std::to_string(c.capacity) + ";"));
    }

    // 30 -> 40 bones: the uniform array still holds them, the program is rebuilt for 40.
    TransformFeedbackSkinningInfo* growing = MakeInfo(kPos | kNormal, 4, 4);
    growing->UpdateSourceBones(30, bones.data());
    const TFMethod* method = growing->GetMethod();
    const SkinningProgramGLES30* program32 = growing->GetProgram();
    ASSERT_NE(nullptr, program32);
    growing->UpdateSourceBones(40, bones.data());
    EXPECT_EQ(method, growing->GetMethod());
    EXPECT_EQ(40, growing->GetBoneCapacity());
    ASSERT_NE(nullptr, growing->GetProgram());
    // program32 is read after the record has moved on, so the smaller program must still exist
    // beside the new one. That also keeps GL from giving both the same name.
    EXPECT_NE(program32->program, growing->GetProgram()->program);
    EXPECT_NE(0u, growing->GetVertexArray());
}

TEST_F(TransformFeedbackSkinningTest, AnAdrenoCarriesManyBonesInAFloatTexture)
{
    GLScriptedDriver driver;
    driver.SetString(GL_VERSION, "OpenGL ES 3.0 build1");
    driver.SetString(GL_RENDERER, "Adreno (TM) 330");
    driver.SetString(GL_EXTENSIONS, "");
    // Room for 104 bones needs 1248 components, more than these 1024, so the plain array is ruled
    // out. The block size below would be large enough, which leaves the capability flag to exclude
    // the uniform block.
    driver.SetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS, 1024);
    driver.SetInteger(GL_MAX_UNIFORM_BLOCK_SIZE, 16384);
    driver.SetInteger(GL_MAX_TEXTURE_SIZE, 4096);
    {
        ConsoleCapture quiet;
        InitGles30Caps(GetGfxCaps());
    }
    EXPECT_EQ(0, GetGfxCaps().hasUniformBufferSkinning);

    // Texture uploads of the scripted driver, recorded.
    static std::vector<std::array<GLint, 3>> uploads;
    uploads.clear();
    GLFunctions table = driver.GetTable();
    table.glTexImage2D = [](GLenum, GLint, GLint internalFormat, GLsizei w, GLsizei h, GLint, GLenum, GLenum,
                            const void*) { uploads.push_back({internalFormat, w, h}); };
    GLFunctions* previous = gGLFunctions;
    // The active table is a pointer to this local copy, so the earlier pointer must be put back
    // before the function ends.
    SetActiveGLFunctions(&table);
    {
        // Made, used and destroyed on the scripted driver: its names mean nothing to Mesa.
        TransformFeedbackSkinningInfo info;
        info.SetChannelMask(kPos);
        info.SetStride(12);
        std::vector<Matrix4x4f> bones(100);
        LogCapture quiet; // the scripted driver compiles nothing
        info.UpdateSourceBones(100, bones.data());
        ASSERT_NE(nullptr, info.GetMethod());
        EXPECT_EQ(TFMethod::kTexture, info.GetMethod()->GetKind());
        ASSERT_EQ(1u, uploads.size());
        EXPECT_EQ(GL_RGBA32F, uploads[0][0]);
        // The texture is three texels wide and one row high per bone of capacity. Each RGBA32F
        // texel holds one vec4 of a bone, and 100 bones are rounded up to 104 rows.
        EXPECT_EQ(3, uploads[0][1]);
        EXPECT_EQ(104, uploads[0][2]);
    }
    // Programs made through the scripted table have to be dropped while it is still active.
    // Dropped later, their names would be passed to Mesa, where they could belong to other
    // objects.
    ReleaseSkinningPrograms();
    SetActiveGLFunctions(previous);
}

// The GPU's output against the blend computed here: for each transport, 1, 2
// and 4 bones, with and without tangents.
TEST_F(TransformFeedbackSkinningTest, TheFeedbackBufferHoldsTheBlendedVertices)
{
    GfxCaps& caps = GetGfxCaps();
    struct Transport
    {
        const char* name;
        // Five bones round up to a capacity of eight, which takes 24 vec4s or 96 components. A
        // limit of 4096 admits the array and 64 does not. The uniformBuffers flag then decides
        // between block and texture.
        int components, blockSize, textureSize;
        uint8_t uniformBuffers;
        TFMethod::Kind kind;
    } const transports[] = {
        {"uniform array", 4096, 16384, 4096, 1, TFMethod::kUniform},
        {"uniform block", 64, 16384, 4096, 1, TFMethod::kUniformBuffer},
        {"texture", 64, 16384, 4096, 0, TFMethod::kTexture},
    };
    const int kVertices = 7, kBones = 5;
    // The fixed seed repeats the same bones and vertices on each run with the same standard
    // library, so a mismatch can be reproduced.
    std::mt19937 random(7);
    std::vector<Matrix4x4f> bones;
    for (int b = 0; b < kBones; ++b)
        bones.push_back(BoneMatrix(random));
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (const Transport& t : transports)
        for (int bonesPerVertex : {1, 2, 4})
            for (uint32_t mask : {kPos | kNormal, kPos | kNormal | kTangent})
            {
                SCOPED_TRACE(testing::Message() << t.name << ", " << bonesPerVertex << " bones, mask " << mask);
                caps.maxVertexUniformComponents = t.components;
                caps.maxUniformBlockSize = t.blockSize;
                caps.maxTextureSize = t.textureSize;
                caps.hasUniformBufferSkinning = t.uniformBuffers;
                const int floats = FloatsPerVertex(mask);
                std::vector<float> vertices(size_t(kVertices * floats));
                for (float& v : vertices)
                    v = value(random);
                // A single influence is stored as a bare bone index, one word. Otherwise a vertex
                // stores its weights and then as many indices, so two bones take 4 words and four
                // take 8.
                const int boneWords = bonesPerVertex == 1 ? 1 : bonesPerVertex * 2;
                std::vector<uint32_t> influences(size_t(kVertices * boneWords));
                // The same influences in a form the CPU blend can read. They must stay in step
                // with the packed words written below.
                std::vector<std::vector<std::pair<int, float>>> weights(kVertices);
                for (int v = 0; v < kVertices; ++v)
                {
                    uint32_t* out = &influences[size_t(v * boneWords)];
                    if (bonesPerVertex == 1)
                    {
                        out[0] = uint32_t((v + 1) % kBones);
                        weights[v] = {{int(out[0]), 1.0f}};
                        continue;
                    }
                    float total = 0.0f;
                    for (int i = 0; i < bonesPerVertex; ++i)
                    {
                        // Weights cycle through 0.25, 0.75 and 1.25 and are not normalised. With
                        // two bones, vertex 0 sums to 1.0 but vertex 1 to 2.0, so a shader that
                        // divided by the sum would fail the comparison.
                        const float w = 0.25f + 0.5f * float((v + i) % 3);
                        // Steps of two modulo five give distinct bones for one vertex: vertex 0
                        // with four influences uses 0, 2, 4 and 1.
                        const int bone = (v + 2 * i) % kBones;
                        // Copies the float's bits into the integer buffer. An assignment would
                        // convert the value, turning 0.25 into 0.
                        std::memcpy(&out[i], &w, 4);
                        out[bonesPerVertex + i] = uint32_t(bone);
                        weights[v].push_back({bone, w});
                        total += w;
                    }
                    (void)total;
                }
                TransformFeedbackSkinningInfo* info = MakeInfo(mask, bonesPerVertex, kVertices);
                GLES3VBO* destination = MakeDestination(mask, kVertices);
                info->SetDestVBO(destination);
                info->UpdateSourceData(vertices.data(), influences.data(), false);
                info->UpdateSourceBones(kBones, bones.data());
                ASSERT_NE(nullptr, info->GetMethod());
                EXPECT_EQ(t.kind, info->GetMethod()->GetKind());
                ASSERT_NE(nullptr, info->GetProgram());
                // Passing true runs the queue at once, so the feedback commands have been issued
                // before ReadBack maps the buffer. With false the job would only wait.
                info->SkinToBuffer(true);
                const std::vector<float> written = ReadBack(*destination, kVertices * floats);
                for (int v = 0; v < kVertices; ++v)
                {
                    const float* in = &vertices[size_t(v * floats)];
                    // Σ w·M over the vertex's bones, as the shader blends them.
                    Matrix4x4f blended;
                    // The sum has to start from zero, so whatever the constructor put in the
                    // matrix is cleared first.
                    for (int i = 0; i < 16; ++i)
                        blended.GetPtr()[i] = 0.0f;
                    for (const auto& [bone, w] : weights[v])
                        for (int i = 0; i < 16; ++i)
                            blended.GetPtr()[i] += w * bones[size_t(bone)].GetPtr()[i];
                    // Multiplies by the top three rows. A w of 1 adds the translation for a
                    // position, and a w of 0 leaves it out for a direction.
                    const auto apply = [&](const float* p, float w, float out[3]) {
                        for (int row = 0; row < 3; ++row)
                            out[row] = blended.Get(row, 0) * p[0] + blended.Get(row, 1) * p[1] +
                                       blended.Get(row, 2) * p[2] + blended.Get(row, 3) * w;
                    };
                    float expected[10];
                    apply(in, 1.0f, expected);
                    int at = 3;
                    // Directions go through the same blended matrix as positions, with no inverse
                    // transpose, and are then scaled to unit length. The shader must do likewise
                    // to match.
                    const auto normalized = [&](const float* p, float* out) {
                        apply(p, 0.0f, out);
                        const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
                        for (int i = 0; i < 3; ++i)
                            out[i] /= length;
                    };
                    normalized(in + 3, expected + at);
                    at += 3;
                    if (mask & kTangent)
                    {
                        normalized(in + 6, expected + at);
                        // The tangent's fourth float is neither blended nor normalised and has to
                        // arrive exactly as the source held it.
                        expected[at + 3] = in[9];
                        at += 4;
                    }
                    for (int i = 0; i < floats; ++i)
                        EXPECT_NEAR(expected[i], written[size_t(v * floats + i)], 1e-5f)
                            << "vertex " << v << ", float " << i;
                }
            }
}

TEST_F(TransformFeedbackSkinningTest, QueuedJobsRunOnceEachGroupedByProgram)
{
    std::vector<Matrix4x4f> bones(4);
    // Six floats per vertex suit the wider layout. The position-only records read the first 12 of
    // these 24 floats with their shorter stride.
    std::vector<float> vertices(4 * 6, 0.5f);
    std::vector<uint32_t> influences(4, 0);
    std::vector<TransformFeedbackSkinningInfo*> infos;
    for (int i = 0; i < 4; ++i)
    {
        // Two layouts: two programs.
        const uint32_t mask = i % 2 == 0 ? (kPos | kNormal) : kPos;
        TransformFeedbackSkinningInfo* info = MakeInfo(mask, 1, 4);
        info->SetDestVBO(MakeDestination(mask, 4));
        info->UpdateSourceData(vertices.data(), influences.data(), false);
        info->UpdateSourceBones(4, bones.data());
        infos.push_back(info);
    }
    infos[0]->SkinToBuffer(false);
    infos[0]->SkinToBuffer(false); // queued already: kept once
    infos[1]->SkinToBuffer(false);
    infos[2]->SkinToBuffer(false);
    EXPECT_EQ(3, QueuedSkinningJobCount());
    // Installed after the set-up, so the counts below cover only the run of the queue.
    GLCountingProxy proxy(GL());
    // Queues the fourth job and runs all four. In record order the programs would alternate and
    // need four switches. Grouping brings that down to two.
    infos[3]->SkinToBuffer(true);
    EXPECT_EQ(0, QueuedSkinningJobCount());
    EXPECT_EQ(4, proxy.Calls(kGLFunction_glBeginTransformFeedback));
    EXPECT_EQ(2, proxy.Calls(kGLFunction_glUseProgram)) << "one switch per program";
}

// A program that cannot be built: the record keeps none, sets up no vertex
// array and queues nothing; its destination keeps its vertices, and the
// message comes once for the program's key.
TEST_F(TransformFeedbackSkinningTest, AFailedProgramQueuesNothingAndReportsOnce)
{
    GetGfxCaps().maxVertexUniformComponents = 1024;
    std::vector<Matrix4x4f> bones(1);
    // One capture spans both rounds, so a second report from the second record would be counted
    // too.
    LogCapture log;
    // Both records have the same mask, bones per vertex and capacity and so share one program key.
    // The second round asks for a program already known to fail.
    for (int round = 0; round < 2; ++round)
    {
        TransformFeedbackSkinningInfo* info = MakeInfo(kPos, 1, 4);
        info->SetDestVBO(MakeDestination(kPos, 4));
        info->UpdateSourceBones(0, bones.data()); // capacity 0: arrays of size 0 do not compile
        EXPECT_EQ(nullptr, info->GetProgram());
        EXPECT_EQ(0u, info->GetVertexArray());
        info->SkinToBuffer(false);
        EXPECT_EQ(0, QueuedSkinningJobCount());
    }
    size_t messages = 0;
    for (const CapturedConsoleLine& line : log.Lines())
        if (line.text.find("Unable to compile Transform Feedback vertex shader") != std::string::npos)
            ++messages;
    EXPECT_EQ(1u, messages);
}

// A layout whose source records cannot exist (a negative stride, more bytes
// than a buffer can hold) uploads nothing instead of copying with a wrapped size.
TEST_F(TransformFeedbackSkinningTest, SourceLayoutsWithoutAByteCountUploadNothing)
{
    struct Case
    {
        int stride, vertexCount;
    };
    const std::vector<float> vertices(64, 1.0f);
    const std::vector<uint32_t> influences(64, 0);
    // Each product is unusable as a byte count. -8 x 4 is -32, and 12 x 0x7FFFFFFF is about 25.8
    // billion. 0x7FFFFFFC x 2 is 4294967288, which wraps to -8 in a signed 32-bit integer.
    for (const Case& c : {Case{-8, 4}, Case{-4, 4}, Case{12, 0x7FFFFFFF}, Case{0x7FFFFFFC, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.stride << " x " << c.vertexCount);
        TransformFeedbackSkinningInfo* info = MakeInfo(kPos, 1, c.vertexCount);
        // Replaces the valid stride of 12 that MakeInfo derived from the mask.
        info->SetStride(c.stride);
        GLCountingProxy proxy(GL());
        info->UpdateSourceData(vertices.data(), influences.data(), true);
        EXPECT_EQ(0, proxy.Calls(kGLFunction_glBufferSubData) + proxy.Calls(kGLFunction_glBufferData));
    }
}
} // namespace
