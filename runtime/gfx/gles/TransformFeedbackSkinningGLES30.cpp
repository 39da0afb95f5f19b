// Transform-feedback skinning: the three bone transports, the generated
// programs and their cache, and the job queue.
#include "runtime/gfx/gles/TransformFeedbackSkinningGLES30.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/VBOGLES30.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace
{
constexpr uint32_t kMapWriteInvalidate = 0xA;
constexpr int kInfoLogBytes = 512;
const char* const kSkinningFragmentShader =
    "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

// One scratch vector serves all uniform-block transports when mapping isn't available. It only
// grows, and its contents matter from BeginBoneData to EndBoneData, so two transports must not
// interleave that pair.
std::vector<float>& UniformBlockScratch()
{
    static std::vector<float> scratch;
    return scratch;
}

// Shared in the same way by the texture transports: EndBoneData hands it to GL before another
// transport may begin filling it.
std::vector<float>& TextureScratch()
{
    static std::vector<float> scratch;
    return scratch;
}

// Records keep raw pointers to the mapped values in m_Program. A std::map keeps those addresses
// valid while other entries are inserted, which a vector or a rehashing container with inline
// values would not promise.
std::map<uint64_t, SkinningProgramGLES30>& ProgramCache()
{
    static std::map<uint64_t, SkinningProgramGLES30> cache;
    return cache;
}

// A non-zero name means compilation was already tried. Together with the flag below it makes a
// failure stick, so the error is logged once and not for each program build.
uint32_t gSkinningFragmentShader = 0;
bool gSkinningFragmentFailed = false;

using JobKey = std::pair<uint32_t, uint32_t>; // program name, transform feedback name
// Ordering by program name first puts jobs that share a program next to each other when the queue
// runs. The values are not owned, which is why the record's destructor erases its own entries.
std::map<JobKey, TransformFeedbackSkinningInfo*>& JobQueue()
{
    static std::map<JobKey, TransformFeedbackSkinningInfo*> queue;
    return queue;
}
int gQueuedCalls = 0;

// The bone texture is bound on unit 0 behind the device's back: its record
// of the unit is made unknown so the next draw binds its own texture again.
void ForgetUnit0Binding()
{
    if (DeviceStateGLES* state = gDeviceStateGLES)
        state->textureUnits[0].boundTextureId = -1;
}

// GL cuts the log to the buffer, terminator included, so at most 511 characters come back. The
// clamp keeps the string inside the array even if the driver reports an odd length.
std::string InfoLog(uint32_t object, bool program)
{
    char log[kInfoLogBytes] = {};
    GLsizei length = 0;
    if (program)
        GL().glGetProgramInfoLog(object, kInfoLogBytes, &length, log);
    else
        GL().glGetShaderInfoLog(object, kInfoLogBytes, &length, log);
    return std::string(log, size_t(std::clamp(length, 0, kInfoLogBytes)));
}

// glShaderSource copies the text, so the source string may be a temporary that dies when this
// returns.
bool Compile(uint32_t shader, const std::string& source)
{
    const char* text = source.c_str();
    GL().glShaderSource(shader, 1, &text, nullptr);
    GL().glCompileShader(shader);
    GLint status = 0;
    GL().glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status != 0;
}

bool EnsureFragmentShader()
{
    if (gSkinningFragmentShader != 0)
        return !gSkinningFragmentFailed;
    gSkinningFragmentShader = GL().glCreateShader(GL_FRAGMENT_SHADER);
    gSkinningFragmentFailed = !Compile(gSkinningFragmentShader, kSkinningFragmentShader);
    if (gSkinningFragmentFailed)
        PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s",
                     InfoLog(gSkinningFragmentShader, false).c_str());
    return !gSkinningFragmentFailed;
}

// Failure is reported through the returned record, which is then handed back as constructed;
// PrepareProgram tests its program name against 0. GL objects created before the failure are
// deleted here.
SkinningProgramGLES30 BuildProgram(uint32_t mask, int bones, int kind, int capacity)
{
    SkinningProgramGLES30 record;
    if (!EnsureFragmentShader())
        return record;
    const uint32_t program = GL().glCreateProgram();
    const uint32_t vertexShader = GL().glCreateShader(GL_VERTEX_SHADER);
    if (!Compile(vertexShader, GenerateSkinningVertexShader(mask, bones, kind, capacity)))
    {
        PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s",
                     InfoLog(vertexShader, false).c_str());
        GL().glDeleteShader(vertexShader);
        GL().glDeleteProgram(program);
        return record;
    }
    GL().glAttachShader(program, vertexShader);
    GL().glAttachShader(program, gSkinningFragmentShader);
    // The order of these names is the order of the outputs within each captured vertex. With all
    // three channels a vertex takes 12 + 12 + 16 = 40 bytes, and with position and normal 24, so
    // the destination stream must be laid out to match.
    const char* varyings[3];
    int count = 0;
    if (mask & GPUSkinningInfo::kChannelPosition)
        varyings[count++] = "out_pos";
    if (mask & GPUSkinningInfo::kChannelNormal)
        varyings[count++] = "out_normal";
    if (mask & GPUSkinningInfo::kChannelTangent)
        varyings[count++] = "out_tangent";
    // The varyings take effect at link time, so this has to come before glLinkProgram.
    GL().glTransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    GL().glLinkProgram(program);
    GLint linked = 0;
    GL().glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        PrintConsole("ERROR: Unable to link Transform Feedback shader! Error: \n%s", InfoLog(program, true).c_str());
        GL().glDeleteProgram(program);
        GL().glDeleteShader(vertexShader);
        return record;
    }
    record.program = program;
    record.vertexShader = vertexShader;
    // For a uniform block bonesLocation holds the block index, which the transport's BindForDraw
    // ignores: the block is tied to binding point 0 here, the same point that BindForDraw attaches
    // the buffer to.
    if (kind == TFMethod::kUniformBuffer)
    {
        const GLuint block = GL().glGetUniformBlockIndex(program, "MtxBlock");
        record.bonesLocation = int32_t(block);
        if (block != GL_INVALID_INDEX)
            GL().glUniformBlockBinding(program, block, 0);
    }
    else
    {
        record.bonesLocation = GL().glGetUniformLocation(program, "bones");
        // The sampler's unit is stored in the program, so setting it once is enough. glUniform1i
        // acts on the current program, hence the UseProgramGLES call first.
        if (kind == TFMethod::kTexture)
        {
            UseProgramGLES(program);
            GL().glUniform1i(record.bonesLocation, 0);
        }
    }
    // An input that the generated text leaves out, such as in_normal without the normal channel or
    // in_boneWeights with one bone, gives -1 here, and Pointer skips it.
    record.vertexLocation = GL().glGetAttribLocation(program, "in_vertex");
    record.normalLocation = GL().glGetAttribLocation(program, "in_normal");
    record.tangentLocation = GL().glGetAttribLocation(program, "in_tangent");
    record.boneIndicesLocation = GL().glGetAttribLocation(program, "in_boneIndices");
    record.boneWeightsLocation = GL().glGetAttribLocation(program, "in_boneWeights");
    // Takes one pending error off GL so that it does not show up in a later, unrelated glGetError
    // check.
    GL().glGetError();
    return record;
}

// Records a float attribute in the bound vertex array, reading from whatever buffer is bound to
// GL_ARRAY_BUFFER at that moment. The offset is in bytes into that buffer, not an address.
void Pointer(int location, int count, int stride, int offset)
{
    if (location < 0)
        return;
    GL().glVertexAttribPointer(GLuint(location), count, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(uintptr_t(offset)));
    GL().glEnableVertexAttribArray(GLuint(location));
}
} // namespace

// --- Transports ---

float* UniformTFMethod::BeginBoneData(int floatCount)
{
    // The size is matched exactly, not just grown, because BindForDraw derives the vector count
    // from it. Eight bones give 96 floats and so 24 vec4 uniforms.
    if (m_Floats.size() != size_t(std::max(floatCount, 0)))
        m_Floats.resize(size_t(std::max(floatCount, 0)));
    return m_Floats.data();
}

void UniformTFMethod::BindForDraw(int location)
{
    GL().glUniform4fv(location, GLsizei(m_Floats.size() / 4), m_Floats.data());
}

// Each bone costs three vec4 uniforms, and ten vectors are held back for other use. With 1024
// components that is (256 - 10) / 3 = 82, and the strict comparison admits at most 81, so 80 is
// the largest capacity in steps of 8.
bool UniformTFMethod::Supports(int boneCount) const
{
    return boneCount < (GetGfxCaps().maxVertexUniformComponents / 4 - 10) / 3;
}

// A buffer is still held here if bones were written but no draw followed, since AfterDraw is what
// normally gives it up.
UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

// Takes a fresh buffer for every bone update and first returns one that was filled but never
// drawn. Eight bones ask for 96 floats, or 384 bytes. The mapped pointer can be null, which
// CopyBoneMatrices checks for.
float* UniformBufferTFMethod::BeginBoneData(int floatCount)
{
    m_ByteSize = 4 * std::max(floatCount, 0);
    if (m_Buffer != nullptr)
        m_Buffer->Release();
    m_Buffer = DataBufferManagerGLES30::Instance().AcquireBuffer(m_ByteSize, kDataBufferUniformDynamic);
    // Remembered so that EndBoneData finishes the same way the write began: unmapping, or
    // uploading from the scratch vector.
    m_Mapped = GetGfxCaps().hasVertexBufferMapping != 0;
    if (m_Mapped)
        return static_cast<float*>(m_Buffer->Map(0, m_ByteSize, kMapWriteInvalidate));
    std::vector<float>& scratch = UniformBlockScratch();
    if (scratch.size() < size_t(std::max(floatCount, 0)))
        scratch.resize(size_t(floatCount));
    return scratch.data();
}

void UniformBufferTFMethod::EndBoneData()
{
    if (m_Buffer == nullptr)
        return;
    if (m_Mapped)
        m_Buffer->Unmap();
    else
        m_Buffer->Upload(0, m_ByteSize, UniformBlockScratch().data());
    m_Buffer->MarkUpdated();
}

void UniformBufferTFMethod::BindForDraw(int)
{
    if (m_Buffer != nullptr)
        GL().glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetName());
}

// The buffer is marked as used before it is released, while the pointer is still held. Bone data
// therefore serves one draw, and the next one needs a new BeginBoneData.
void UniformBufferTFMethod::AfterDraw()
{
    if (m_Buffer == nullptr)
        return;
    m_Buffer->MarkUsed();
    m_Buffer->Release();
    m_Buffer = nullptr;
}

// A bone takes 48 bytes, three vec4 rows. A 16384-byte block limit gives 341 bones, so 336 is the
// largest capacity in steps of 8.
bool UniformBufferTFMethod::Supports(int boneCount) const
{
    const GfxCaps& caps = GetGfxCaps();
    return caps.hasUniformBufferSkinning && uint32_t(caps.maxUniformBlockSize) / 48u >= uint32_t(boneCount);
}

// Creates the names at once, so a transport of this kind must be constructed with the context
// current. Storage comes later, in EndBoneData.
TextureTFMethod::TextureTFMethod() : TFMethod(kTexture)
{
    GL().glGenTextures(3, m_Textures);
}

TextureTFMethod::~TextureTFMethod()
{
    GL().glDeleteTextures(3, m_Textures);
}

float* TextureTFMethod::BeginBoneData(int floatCount)
{
    // Twelve floats make three RGBA texels, so each bone fills one row of a texture three texels
    // wide.
    m_BoneCount = std::max(floatCount, 0) / 12;
    std::vector<float>& scratch = TextureScratch();
    if (scratch.size() < size_t(std::max(floatCount, 0)))
        scratch.resize(size_t(floatCount));
    return scratch.data();
}

void TextureTFMethod::EndBoneData()
{
    SelectActiveTextureUnit(0);
    GL().glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
    ForgetUnit0Binding();
    if (m_AllocatedRows[m_Current] < m_BoneCount)
    {
        // RGBA32F is not filterable in core ES 3.0 and only level 0 exists. With the default
        // mipmapped filtering the texture would be incomplete and would not return the matrices.
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_BoneCount, 0, GL_RGBA, GL_FLOAT, TextureScratch().data());
    }
    else
        GL().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_BoneCount, GL_RGBA, GL_FLOAT, TextureScratch().data());
    m_AllocatedRows[m_Current] = m_BoneCount;
}

// Binds again because other skinning uploads may have put their own texture on unit 0 since
// EndBoneData.
void TextureTFMethod::BindForDraw(int)
{
    SelectActiveTextureUnit(0);
    GL().glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
    ForgetUnit0Binding();
}

// Unbinds on the active unit, which is still the unit 0 chosen in BindForDraw. Moving on to the
// next of the three textures (0, 1, 2, 0) keeps the next upload off the one this draw reads.
void TextureTFMethod::AfterDraw()
{
    GL().glBindTexture(GL_TEXTURE_2D, 0);
    m_Current = (m_Current + 1) % 3;
}

bool TextureTFMethod::Supports(int boneCount) const
{
    return GetGfxCaps().maxTextureSize >= boneCount;
}

// --- Vertex shader text ---

std::string GenerateSkinningVertexShader(uint32_t mask, int bones, int kind, int capacity)
{
    std::string s;
    // The capacity is written into the text as a constant, so each capacity needs its own program
    // and is part of the cache key. For 8 bones the inverse is 0.125 and half a texel 0.0625; bone
    // 3 samples at 0.4375, the centre of its row.
    s += "#version 300 es\n\nconst int max_bone_count = ";
    s += std::to_string(capacity);
    s += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst highp float half_texel = 0.5 "
         "* max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (mask & GPUSkinningInfo::kChannelNormal)
        s += "in vec3 in_normal;\n";
    if (mask & GPUSkinningInfo::kChannelTangent)
        s += "in vec4 in_tangent;\n";
    // These choices must agree with the attribute setup in PrepareProgram. The indices are integer
    // inputs, and a single bone has no weights at all.
    if (bones == 2)
        s += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bones == 4)
        s += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        s += "in int in_boneIndices;\n";
    // Declared whatever the mask says, because main writes it and gl_Position reads it back.
    s += "out vec3 out_pos;\n";
    if (mask & GPUSkinningInfo::kChannelNormal)
        s += "out vec3 out_normal;\n";
    if (mask & GPUSkinningInfo::kChannelTangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (kind == TFMethod::kUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n#define GET_MATRIX(idx) mat4( "
             "Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (kind == TFMethod::kTexture)
        // highp: a sampler's default precision in a vertex shader is lowp, and
        // drivers that honour it return the bone matrices at half precision.
        s += "uniform highp sampler2D bones;\n#define GET_MATRIX(idx) mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], "
             "bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    // Closes the GET_MATRIX macro that each branch above leaves open after its third vector. mat4
    // takes vectors as columns, but these hold matrix rows, so the shader multiplies with the
    // vector on the left to get the usual transform.
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bones == 2 || bones == 4)
    {
        // The first weight is applied without a test, the others only when positive, which saves
        // their fetches. The result is not divided by the weight sum, so weights have to add up to
        // 1: 0.5 and 0.25 would leave a position at 0.75 of its size.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        s += "\tif(in_boneWeights[1] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * "
             "in_boneWeights[1] ;\n ";
        if (bones == 4)
            s += "\tif(in_boneWeights[2] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * "
                 "in_boneWeights[2] ;\n \tif(in_boneWeights[3] > 0.0)\n\t\tlocalToWorldMatrix += "
                 "GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    else
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 keeps the bone's translation out of directions. The fourth component stays 0 after
    // the multiplication, so normalising the vec4 gives the same result as normalising its xyz.
    if (mask & GPUSkinningInfo::kChannelNormal)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    // The tangent's w bypasses the matrix and reaches the output unchanged.
    if (mask & GPUSkinningInfo::kChannelTangent)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
             "in_tangent.w);\n";
    s += "}\n";
    return s;
}

// --- The skinning record ---

TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    // A queued job must not outlive its record.
    for (auto it = JobQueue().begin(); it != JobQueue().end();)
        it = it->second == this ? JobQueue().erase(it) : std::next(it);
    if (gGLFunctions != nullptr)
    {
        if (m_SourceBuffer != 0)
            GL().glDeleteBuffers(1, &m_SourceBuffer);
        if (m_VertexArray != 0)
            GL().glDeleteVertexArrays(1, &m_VertexArray);
        if (m_TransformFeedback != 0)
            GL().glDeleteTransformFeedbacks(1, &m_TransformFeedback);
    }
    delete m_Method;
}

// Counts 4-byte words: the caller's vertex, then the influences. One bone is a lone index, two
// bones are 2 weights and 2 indices, and otherwise 4 and 4. A 40-byte stride with four bones gives
// 10 + 8 = 18 words, or 72 bytes.
int TransformFeedbackSkinningInfo::WordsPerVertex() const
{
    const int boneWords = m_BonesPerVertex == 1 ? 1 : m_BonesPerVertex == 2 ? 4 : 8;
    return m_Stride / 4 + boneWords;
}

// Returns true when the storage is new or has grown, meaning its contents are undefined and must
// be filled. Storage never shrinks here, and the buffer keeps its name when it grows, so a vertex
// array that refers to it stays usable.
bool TransformFeedbackSkinningInfo::EnsureSourceBuffer()
{
    bool created = false;
    if (m_SourceBuffer == 0)
    {
        GL().glGenBuffers(1, &m_SourceBuffer);
        created = true;
    }
    // The product fits an int32 because UpdateSourceData checks the 64-bit size before calling.
    const int32_t bytes = WordsPerVertex() * 4 * std::max(m_VertexCount, 0);
    if (m_SourceBufferSize < bytes)
    {
        GL().glBindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer);
        GL().glBufferData(GL_UNIFORM_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
        m_SourceBufferSize = bytes;
        GL().glBindBuffer(GL_UNIFORM_BUFFER, 0);
        created = true;
    }
    return created;
}

// Copies when the storage was just created or enlarged, or when force is set; otherwise the
// existing vertices stay. The storage is sized before the null check, so after a call with null
// input a later one of the same size needs force to fill it.
void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* influences, bool force)
{
    // A negative stride or records past what one buffer holds have no byte count to copy or allocate.
    const int64_t bytes = int64_t(WordsPerVertex()) * 4 * int64_t(m_VertexCount);
    if (m_Stride < 0 || m_VertexCount <= 0 || bytes > INT32_MAX)
        return;
    if (!EnsureSourceBuffer() && !force)
        return;
    if (vertices == nullptr || influences == nullptr)
        return;
    const int words = WordsPerVertex();
    const int vertexWords = m_Stride / 4;
    const int boneWords = words - vertexWords;
    std::vector<uint32_t> records(size_t(words) * size_t(m_VertexCount));
    const uint8_t* source = static_cast<const uint8_t*>(vertices);
    const uint8_t* bones = static_cast<const uint8_t*>(influences);
    // Both inputs are tightly packed and end up interleaved. With a 24-byte stride and two bones a
    // record is 6 + 4 words: vertex 1 is read from byte 24 and its influences from byte 16, and
    // both land from word 10 on.
    for (int v = 0; v < m_VertexCount; ++v)
    {
        uint32_t* record = &records[size_t(v) * size_t(words)];
        std::memcpy(record, source + size_t(v) * size_t(vertexWords) * 4, size_t(vertexWords) * 4);
        std::memcpy(record + vertexWords, bones + size_t(v) * size_t(boneWords) * 4, size_t(boneWords) * 4);
    }
    GL().glBindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer);
    if (GetGfxCaps().respecifyBuffers)
        GL().glBufferData(GL_UNIFORM_BUFFER, bytes, records.data(), GL_STATIC_DRAW);
    else
        GL().glBufferSubData(GL_UNIFORM_BUFFER, 0, bytes, records.data());
    GL().glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void TransformFeedbackSkinningInfo::UpdateSourceBones(int boneCount, const Matrix4x4f* bones)
{
    boneCount = std::max(boneCount, 0);
    // Rounds up to a multiple of 8, so 1 to 8 bones give 8 and 9 gives 16. Small changes in the
    // bone count then keep the same program and vertex array.
    const int capacity = (boneCount + 7) & ~7;
    // A new capacity means a different program, so the vertex array is dropped to make
    // PrepareProgram run again. The transport survives if it can hold the new capacity; otherwise
    // one is chosen below.
    if (capacity != m_BoneCapacity && m_Method != nullptr)
    {
        if (!m_Method->Supports(capacity))
        {
            delete m_Method;
            m_Method = nullptr;
        }
        if (m_VertexArray != 0)
            GL().glDeleteVertexArrays(1, &m_VertexArray);
        m_VertexArray = 0;
    }
    m_BoneCapacity = capacity;
    if (m_Method == nullptr)
    {
        const GfxCaps& caps = GetGfxCaps();
        // Tries plain uniforms, then a uniform block, then a texture as the fallback. With 1024
        // components and 16384-byte blocks, 80 bones use uniforms, 88 to 336 a block if supported,
        // and 344 a texture. The limits repeat those in the Supports methods and must change with
        // them.
        if (capacity < (caps.maxVertexUniformComponents / 4 - 10) / 3)
            m_Method = new UniformTFMethod();
        else if (caps.hasUniformBufferSkinning && uint32_t(caps.maxUniformBlockSize) / 48u >= uint32_t(capacity))
            m_Method = new UniformBufferTFMethod();
        else
            m_Method = new TextureTFMethod();
    }
    CopyBoneMatrices(boneCount, bones);
    PrepareProgram();
}

// Turns column-major matrices into three rows each and drops the fourth row, which the shader
// supplies. Translation x, m[12], goes to slot 3 of its bone, and m[14] of bone 1 to out[23].
// Slots past the given bones are not written, so vertex indices must stay below boneCount.
void TransformFeedbackSkinningInfo::CopyBoneMatrices(int boneCount, const Matrix4x4f* bones)
{
    float* out = m_Method->BeginBoneData(m_BoneCapacity * 12);
    const int count = bones != nullptr ? std::min(m_BoneCapacity, boneCount) : 0;
    if (out != nullptr)
        for (int b = 0; b < count; ++b)
        {
            const float* m = bones[b].GetPtr();
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    out[b * 12 + row * 4 + column] = m[column * 4 + row];
        }
    m_Method->EndBoneData();
}

// An existing vertex array stands for "already prepared". Whatever changes the program or the
// vertex layout has to delete it first, as UpdateSourceBones does.
void TransformFeedbackSkinningInfo::PrepareProgram()
{
    if (m_VertexArray != 0 || m_Method == nullptr)
        return;
    const int kind = int(m_Method->GetKind());
    // Packs the mask into bits 0 to 15, bones per vertex into 16 to 18, the transport kind into 19
    // to 24 and the capacity from 25 up. A value wider than its field would run into the next one
    // and could pick the wrong program.
    const uint64_t key = uint64_t(m_ChannelMask) + (uint64_t(uint32_t(m_BonesPerVertex)) << 16) +
                         (uint64_t(kind) << 19) + (uint64_t(uint32_t(m_BoneCapacity)) << 25);
    // Failed builds are stored too, so a broken variant is reported once and not compiled again on
    // each update.
    auto found = ProgramCache().find(key);
    if (found == ProgramCache().end())
        found = ProgramCache().emplace(key, BuildProgram(m_ChannelMask, m_BonesPerVertex, kind, m_BoneCapacity)).first;
    // A program that failed to build leaves the record without one: it sets up
    // no vertex array and queues no job, so its destination keeps its vertices.
    m_Program = found->second.program != 0 ? &found->second : nullptr;
    if (m_Program == nullptr)
        return;

    GL().glGenVertexArrays(1, &m_VertexArray);
    GL().glBindVertexArray(m_VertexArray);
    // Each attribute pointer captures this buffer, so UpdateSourceData must have created it before
    // the bones are first updated.
    GL().glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    const int stride = WordsPerVertex() * 4;
    Pointer(m_Program->vertexLocation, 3, stride, 0);
    int offset = 12;
    if (m_ChannelMask & kChannelNormal)
    {
        Pointer(m_Program->normalLocation, 3, stride, offset);
        offset += 12;
    }
    if (m_ChannelMask & kChannelTangent)
    {
        Pointer(m_Program->tangentLocation, 4, stride, offset);
        offset += 16;
    }
    // The caller's vertex bytes come first whatever the mask says.
    offset = (m_Stride / 4) * 4;
    // Weights come before indices. With a 40-byte stride and four bones the weights start at byte
    // 40 and the indices at 56, which ends the record at 72.
    if (m_BonesPerVertex == 2)
    {
        Pointer(m_Program->boneWeightsLocation, 2, stride, offset);
        offset += 8;
    }
    else if (m_BonesPerVertex != 1)
    {
        Pointer(m_Program->boneWeightsLocation, 4, stride, offset);
        offset += 16;
    }
    if (m_Program->boneIndicesLocation >= 0)
    {
        const int components = m_BonesPerVertex == 2 ? 2 : m_BonesPerVertex == 1 ? 1 : 4;
        GL().glVertexAttribIPointer(GLuint(m_Program->boneIndicesLocation), components, GL_INT, stride,
                                    reinterpret_cast<const void*>(uintptr_t(offset)));
        GL().glEnableVertexAttribArray(GLuint(m_Program->boneIndicesLocation));
    }
    // The vertex array is unbound first so that later attribute calls cannot alter it.
    GL().glBindVertexArray(0);
    GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// A record has one transform feedback object, so queueing it again with the same program adds
// nothing and it runs once per flush. The job reads the record when it runs, not when it is
// queued. With runNow the whole queue is run, not just this record.
void TransformFeedbackSkinningInfo::SkinToBuffer(bool runNow)
{
    if (m_Program != nullptr && m_VertexArray != 0 && m_DestVBO != nullptr)
    {
        if (m_TransformFeedback == 0)
            GL().glGenTransformFeedbacks(1, &m_TransformFeedback);
        JobQueue().emplace(JobKey(m_Program->program, m_TransformFeedback), this);
        ++gQueuedCalls;
    }
    if (runNow)
        RunQueuedSkinningJobs();
}

// Expects the caller to have enabled rasterizer discard, and relies on SkinToBuffer having checked
// that program, vertex array and destination are set.
void RunSkinningJobGLES30(TransformFeedbackSkinningInfo& info)
{
    if (GetGfxCaps().maliEmulatorWorkaround)
        GL().glFlush();
    GLES3VBO& destination = static_cast<GLES3VBO&>(*info.m_DestVBO);
    // The indexed buffer binding belongs to the bound transform feedback object, so the object
    // must be bound before the buffer.
    GL().glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, info.m_TransformFeedback);
    GL().glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, destination.TransformFeedbackBuffer());
    UseProgramGLES(info.m_Program->program);
    info.m_Method->BindForDraw(info.m_Program->bonesLocation);
    GL().glBindVertexArray(info.m_VertexArray);
    // Drawing points captures each source vertex exactly once and in order, so output vertex i
    // matches input vertex i and existing indices still apply.
    GL().glBeginTransformFeedback(GL_POINTS);
    GL().glDrawArrays(GL_POINTS, 0, info.m_VertexCount);
    GL().glEndTransformFeedback();
    GL().glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    info.m_Method->AfterDraw();
    GL().glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    // The draw wrote into the current buffer of stream 0, so that buffer is marked as used by the
    // GPU.
    const GLES3VBOStream& stream = destination.GetGLStream(0);
    if (DataBufferGLES30* written = stream.buffers[stream.current])
        written->MarkUsed();
}

void RunQueuedSkinningJobs()
{
    if (JobQueue().empty())
    {
        gQueuedCalls = 0;
        return;
    }
    // Only the captured vertices are wanted; without discard the points would be drawn into the
    // bound framebuffer.
    GL().glEnable(GL_RASTERIZER_DISCARD);
    for (auto& job : JobQueue())
        RunSkinningJobGLES30(*job.second);
    JobQueue().clear();
    gQueuedCalls = 0;
    GL().glDisable(GL_RASTERIZER_DISCARD);
    // Jobs leave their vertex array and possibly a uniform block bound. Clearing them once at the
    // end keeps later attribute setup from altering the last record's vertex array.
    GL().glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    GL().glBindVertexArray(0);
    GL().glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    GL().glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

// Counts distinct queued jobs, not calls to SkinToBuffer.
int QueuedSkinningJobCount()
{
    return int(JobQueue().size());
}

// Empties the cache that every record's m_Program points into, so records prepared earlier must
// not be skinned afterwards without being prepared again.
void ReleaseSkinningPrograms()
{
    for (auto& entry : ProgramCache())
    {
        if (entry.second.program != 0)
            GL().glDeleteProgram(entry.second.program);
        if (entry.second.vertexShader != 0)
            GL().glDeleteShader(entry.second.vertexShader);
    }
    ProgramCache().clear();
    if (gSkinningFragmentShader != 0)
        GL().glDeleteShader(gSkinningFragmentShader);
    // Clearing the name and the flag lets the next build compile the fragment shader afresh, even
    // after an earlier failure.
    gSkinningFragmentShader = 0;
    gSkinningFragmentFailed = false;
}

// Includes entries whose build failed, as they stay in the cache.
size_t SkinningProgramCount()
{
    return ProgramCache().size();
}
