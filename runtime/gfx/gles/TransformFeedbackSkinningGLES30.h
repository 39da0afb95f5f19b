// Skinning on the GPU by transform feedback (OpenGL ES 3.0): a generated
// vertex shader blends each vertex with up to four bone matrices and writes
// position, normal and tangent straight into the destination vertex buffer
// with rasterization off. Bone matrices travel as a uniform array, a uniform
// block or a float texture, chosen by the bone count and the device limits.
// Programs, the job queue and the scratch arrays are process-wide and used on
// the thread that owns the context only.
#pragma once

#include "runtime/gfx/GPUSkinningInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class DataBufferGLES30;

// The bone-matrix transport.
class TFMethod
{
public:
    enum Kind
    {
        kUniform = 0,
        kUniformBuffer = 1,
        kTexture = 2
    };
    explicit TFMethod(Kind kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // Where the caller writes floatCount floats (null when a mapping failed).
    virtual float* BeginBoneData(int floatCount) = 0;
    virtual void EndBoneData() = 0;
    virtual void BindForDraw(int location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool Supports(int boneCount) const = 0;

    Kind GetKind() const { return m_Kind; }

private:
    Kind m_Kind;
};

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kUniform) {}
    float* BeginBoneData(int floatCount) override;
    void EndBoneData() override {}
    void BindForDraw(int location) override;
    void AfterDraw() override {}
    bool Supports(int boneCount) const override;

private:
    std::vector<float> m_Floats;
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kUniformBuffer) {}
    ~UniformBufferTFMethod() override;
    float* BeginBoneData(int floatCount) override;
    void EndBoneData() override;
    void BindForDraw(int location) override;
    void AfterDraw() override;
    bool Supports(int boneCount) const override;

private:
    DataBufferGLES30* m_Buffer = nullptr;
    int32_t m_ByteSize = 0;
    bool m_Mapped = false;
};

class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod();
    ~TextureTFMethod() override;
    float* BeginBoneData(int floatCount) override;
    void EndBoneData() override;
    void BindForDraw(int location) override;
    void AfterDraw() override;
    bool Supports(int boneCount) const override;

    uint32_t GetTexture(int index) const { return m_Textures[index]; }
    int GetCurrentIndex() const { return m_Current; }

private:
    uint32_t m_Textures[3] = {};
    int m_Current = 0;
    int m_BoneCount = 0;
    int m_AllocatedRows[3] = {};
};

struct SkinningProgramGLES30
{
    uint32_t program = 0; // 0: the build failed (kept so the failure is reported once)
    uint32_t vertexShader = 0;
    int32_t bonesLocation = -1;
    int32_t vertexLocation = -1, normalLocation = -1, tangentLocation = -1;
    int32_t boneIndicesLocation = -1, boneWeightsLocation = -1;
};

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    TransformFeedbackSkinningInfo() = default;
    ~TransformFeedbackSkinningInfo() override;

    void UpdateSourceData(const void* vertices, const void* influences, bool force) override;
    void UpdateSourceBones(int boneCount, const Matrix4x4f* bones) override;
    void SkinToBuffer(bool runNow) override;

    int WordsPerVertex() const;
    TFMethod* GetMethod() const { return m_Method; }
    int GetBoneCapacity() const { return m_BoneCapacity; }
    uint32_t GetVertexArray() const { return m_VertexArray; }
    uint32_t GetSourceBuffer() const { return m_SourceBuffer; }
    const SkinningProgramGLES30* GetProgram() const { return m_Program; }

private:
    friend void RunSkinningJobGLES30(TransformFeedbackSkinningInfo& info);
    bool EnsureSourceBuffer();
    void CopyBoneMatrices(int boneCount, const Matrix4x4f* bones);
    void PrepareProgram();

    uint32_t m_SourceBuffer = 0;
    int32_t m_SourceBufferSize = 0;
    TFMethod* m_Method = nullptr;
    int32_t m_BoneCapacity = 0;
    uint32_t m_VertexArray = 0;
    uint32_t m_TransformFeedback = 0;
    const SkinningProgramGLES30* m_Program = nullptr;
};

// The vertex shader text for a channel mask, bones per vertex, transport and bone capacity.
std::string GenerateSkinningVertexShader(uint32_t channelMask, int bonesPerVertex, int methodKind, int boneCapacity);
// Runs every queued job, grouped by program, and empties the queue.
void RunQueuedSkinningJobs();
int QueuedSkinningJobCount();
// Deletes every cached program, its vertex shader and the shared fragment shader.
void ReleaseSkinningPrograms();
size_t SkinningProgramCount();
