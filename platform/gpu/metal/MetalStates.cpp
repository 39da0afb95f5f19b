// Libraries, functions, pipeline, depth-stencil and sampler states: the
// objects a draw binds. Translation is MetalShaderTranslator.cpp's; GL
// compiles and links on the GPU thread (MetalExecutor.cpp).
#include "platform/gpu/metal/MetalExecutor.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "platform/gpu/metal/MetalShaderTranslator.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
// Turns Metal source into libraries of functions and descriptors into the state objects a draw
// binds, refusing unsupported requests at creation rather than at the draw. newLibraryWithSource
// translates and test-compiles the source, newFunctionWithName wraps one translated function, and
// newRenderPipelineStateWithDescriptor checks a vertex and a fragment function against the
// descriptor before linking them. Library and pipeline failures return null with an NSError; a
// missing depth-stencil or sampler descriptor is reported to the layer instead. Descriptors share
// counted objects through AssignRetainedState, which retains the new object before releasing the
// old, so storing the same object again cannot destroy it.
template <typename T>
void AssignRetainedState(T*& slot, T* object)
{
    if (object)
        object->retain();
    if (slot)
        slot->release();
    slot = object;
}

// The error pointer is optional: a caller that passes null still gets its null result, just
// without the reason. Nothing is allocated in that case.
void FillStateError(NSError** error, const std::string& description, const std::string& reason)
{
    if (error)
        *error = new NSError(description, reason);
}

// Gives the number of components a vertex format feeds to the shader, whatever their storage type:
// Float2, Half2 and UChar2 all give 2. Zero means the format is not handled, and pipeline creation
// turns that into a refusal.
uint32_t VertexFormatComponents(uint32_t format)
{
    switch (format)
    {
    case MTLVertexFormatFloat:
        return 1;
    case MTLVertexFormatFloat2:
    case MTLVertexFormatHalf2:
    case MTLVertexFormatUChar2:
        return 2;
    case MTLVertexFormatFloat3:
    case MTLVertexFormatHalf3:
    case MTLVertexFormatUChar3:
        return 3;
    case MTLVertexFormatFloat4:
    case MTLVertexFormatHalf4:
    case MTLVertexFormatUChar4:
    case MTLVertexFormatUChar4Normalized:
        return 4;
    default:
        return 0;
    }
}
// The translation marks Metal lines with #line, so the compiler's first
// "0:N(" names the Metal line (1 when it names none).
int MetalLineOfGlslLog(const std::string& log)
{
    const size_t at = log.find("0:");
    if (at == std::string::npos)
        return 1;
    const int line = std::atoi(log.c_str() + at + 2);
    return line > 0 ? line : 1;
}
} // namespace

// Formats into a stack buffer first and goes to the heap only for longer text. The caller gets a
// newly allocated string.
NSString* NSString::stringWithFormat(const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy, taken before that call.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    // vsnprintf returns the full length without the terminating zero, even when it cut the text. A
    // length of 255 therefore still fits in small, while 256 needs the second pass. A negative
    // length, a formatting failure, matches neither branch and leaves the text empty.
    if (length >= int(sizeof small))
    {
        // The extra byte is room for the terminating zero that vsnprintf writes; the second resize
        // drops it again so that it does not count as text.
        text.resize(size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(size_t(length));
    }
    else if (length > 0)
        text.assign(small, size_t(length));
    va_end(copy);
    return new NSString(std::move(text));
}

// ---- Libraries -------------------------------------------------------------

MTLFunction::MTLFunction(std::shared_ptr<const MetalShaderFunction> translated)
    : m_Translated(std::move(translated))
{
}
// The pointer reaches into the shared translation, so it stays valid as long as this function, or
// anything else sharing that translation, is alive.
const char* MTLFunction::name() const { return m_Translated->name.c_str(); }
MTLFunctionType MTLFunction::functionType() const { return m_Translated->type; }

namespace
{
// The data type of a Metal type name the translator accepted; struct for
// anything else (a nested struct).
MTLDataType ReflectedDataType(const std::string& type)
{
    // Each base is paired with its scalar data type, from which the vector and matrix types are
    // found by adding to the enum value.
    static const std::pair<const char*, uint32_t> kBases[] = {
        {"float", MTLDataTypeFloat}, {"half", MTLDataTypeHalf}, {"int", MTLDataTypeInt},
        {"uint", MTLDataTypeUInt},   {"bool", MTLDataTypeBool}};
    for (const auto& [base, first] : kBases)
    {
        const size_t length = std::strlen(base);
        // The match is anchored at the start, so "uint" is not taken for "int". A struct whose
        // name merely begins with a base, such as "floatPair", passes this test but fits none of
        // the suffix forms below and ends up as a struct.
        if (type.compare(0, length, base) != 0)
            continue;
        const std::string rest = type.substr(length);
        if (rest.empty())
            return MTLDataType(first);
        // Vector types follow their scalar in the enum: "float3" leaves "3", and '3' - '1' is 2,
        // so the result is two past MTLDataTypeFloat.
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4')
            return MTLDataType(first + uint32_t(rest[0] - '1'));
        // Only float and half have matrix types. The nine of each run by columns, then rows, from
        // 2x2 to 4x4: "float3x4" gives 1 * 3 + 2 = 5, the sixth entry after 2x2, 2x3, 2x4, 3x2 and
        // 3x3.
        if (rest.size() == 3 && rest[1] == 'x' && (first == MTLDataTypeFloat || first == MTLDataTypeHalf))
        {
            const uint32_t matrices = first == MTLDataTypeFloat ? MTLDataTypeFloat2x2 : MTLDataTypeHalf + 4;
            return MTLDataType(matrices + uint32_t(rest[0] - '2') * 3 + uint32_t(rest[2] - '2'));
        }
    }
    return MTLDataTypeStruct;
}
} // namespace

// Builds the reflection list afresh on each call: first the buffers, then the textures, each
// texture directly followed by the sampler it is read with.
std::vector<MTLArgument> MTLFunction::arguments() const
{
    std::vector<MTLArgument> result;
    for (const MetalShaderBuffer& buffer : m_Translated->buffers)
    {
        MTLArgument argument{buffer.name, MTLArgumentTypeBuffer, buffer.index, buffer.size, {}, MTLTextureType2D};
        for (const MetalShaderBufferMember& member : buffer.members)
            argument.members.push_back({member.name, member.offset, ReflectedDataType(member.type), member.arrayCount});
        result.push_back(std::move(argument));
    }
    for (const MetalShaderTexture& texture : m_Translated->textures)
    {
        result.push_back({texture.name, MTLArgumentTypeTexture, texture.index, 0, {},
                          texture.cube ? MTLTextureTypeCube : texture.volume ? MTLTextureType3D : MTLTextureType2D});
        // A sampler index of -1 marks a texture that is never sampled, which adds no sampler
        // entry. The entry carries the texture's name, so a sampler used with two textures is
        // listed twice.
        if (texture.sampler >= 0)
            result.push_back({texture.name, MTLArgumentTypeSampler, uint32_t(texture.sampler), 0, {}, MTLTextureType2D});
    }
    return result;
}

// Each call makes a new MTLFunction that shares the library's translation, so the function remains
// usable after the library is gone. A null or unknown name gives null without an error report.
MTLFunction* MTLLibrary::newFunctionWithName(const NSString* name) const
{
    if (!name)
        return nullptr;
    for (const std::shared_ptr<const MetalShaderFunction>& function : m_Functions)
        if (function->name == name->text())
            return new MTLFunction(function);
    return nullptr;
}

std::vector<std::string> MTLLibrary::functionNames() const
{
    std::vector<std::string> names;
    for (const std::shared_ptr<const MetalShaderFunction>& function : m_Functions)
        names.push_back(function->name);
    return names;
}

MTLLibrary* MTLDevice::newLibraryWithSource(const NSString* source, NSObject*, NSError** error)
{
    // Cleared before any check, so after a success the caller does not read an error left over
    // from an earlier call.
    if (error)
        *error = nullptr;
    if (!source)
    {
        FillStateError(error, "Compilation failed", "line 0: no source");
        return nullptr;
    }
    MetalTranslation translation = TranslateMetalSource(source->text());
    // Lines count from 1, so a nonzero errorLine is the translator's sign of failure. The reasons
    // built in this method all begin with "line N: ", whichever step refused the source.
    if (translation.errorLine)
    {
        FillStateError(error, "Compilation failed",
                       "line " + std::to_string(translation.errorLine) + ": " + translation.error);
        return nullptr;
    }
    if (translation.functions.empty())
    {
        FillStateError(error, "Compilation failed", "line 1: the source has no vertex or fragment function");
        return nullptr;
    }
    // What the layer reports compiled must run: Mesa compiles every
    // translated function before the library exists.
    for (const std::shared_ptr<const MetalShaderFunction>& function : translation.functions)
    {
        std::string log;
        if (!MetalExecutorCheckShader(*function, log))
        {
            FillStateError(error, "Compilation failed",
                           "line " + std::to_string(MetalLineOfGlslLog(log)) + ": function '" + function->name +
                               "' does not compile in OpenGL ES: " + log);
            return nullptr;
        }
    }
    return new MTLLibrary(std::move(translation.functions));
}

// ---- Pipelines ---------------------------------------------------------------

MTLRenderPipelineColorAttachmentDescriptor* MTLRenderPipelineColorAttachmentDescriptorArray::objectAtIndexedSubscript(
    uint32_t index)
{
    // The check comes before the slot is touched, since the index is used directly on a fixed
    // array of kCount entries.
    if (index >= kCount)
    {
        ReportMetalLayerError("colorAttachments: an index past 3");
        return nullptr;
    }
    // A slot is filled on first access, so callers can set fields on any attachment without
    // creating it. The array keeps the reference; the caller gets a borrowed pointer.
    if (!m_Attachments[index])
        m_Attachments[index] = new MTLRenderPipelineColorAttachmentDescriptor();
    return m_Attachments[index];
}

void MTLRenderPipelineColorAttachmentDescriptorArray::setObject(MTLRenderPipelineColorAttachmentDescriptor* attachment,
                                                              uint32_t index)
{
    if (index >= kCount)
    {
        ReportMetalLayerError("colorAttachments setObject:atIndexedSubscript: an index past 3");
        return;
    }
    // A null attachment empties the slot, and the next subscript access then makes a fresh default
    // one.
    AssignRetainedState(m_Attachments[index], attachment);
}

MTLRenderPipelineColorAttachmentDescriptorArray::~MTLRenderPipelineColorAttachmentDescriptorArray()
{
    for (MTLRenderPipelineColorAttachmentDescriptor* attachment : m_Attachments)
        if (attachment)
            attachment->release();
}

MTLRenderPipelineDescriptor::MTLRenderPipelineDescriptor()
    : m_Colors(new MTLRenderPipelineColorAttachmentDescriptorArray())
{
}

MTLRenderPipelineDescriptor::~MTLRenderPipelineDescriptor()
{
    m_Colors->release();
    // Assigning null is how a held reference is dropped. The cast is needed because the template
    // cannot deduce its type from a bare nullptr.
    AssignRetainedState(m_VertexFunction, static_cast<MTLFunction*>(nullptr));
    AssignRetainedState(m_FragmentFunction, static_cast<MTLFunction*>(nullptr));
    AssignRetainedState(m_VertexDescriptor, static_cast<MTLVertexDescriptor*>(nullptr));
}

void MTLRenderPipelineDescriptor::setVertexFunction(MTLFunction* function) { AssignRetainedState(m_VertexFunction, function); }
void MTLRenderPipelineDescriptor::setFragmentFunction(MTLFunction* function)
{
    AssignRetainedState(m_FragmentFunction, function);
}
void MTLRenderPipelineDescriptor::setVertexDescriptor(MTLVertexDescriptor* descriptor)
{
    AssignRetainedState(m_VertexDescriptor, descriptor);
}

MTLRenderPipelineState::~MTLRenderPipelineState()
{
    // The checks matter because a pipeline refused halfway through creation is destroyed through
    // this same path, possibly before its functions were stored or its program linked.
    if (vertexFunction)
        vertexFunction->release();
    if (fragmentFunction)
        fragmentFunction->release();
    if (program)
        MetalExecutorForgetProgram(program);
}

// Runs its checks from cheap to costly: the two function types, the varyings, the blend state, the
// vertex attributes and finally the GL link. The first failure fills the error and returns null.
MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* desc,
                                                                        NSError** error)
{
    if (error)
        *error = nullptr;
    const char* kFailed = "Render pipeline state creation failed";
    if (!desc)
    {
        FillStateError(error, kFailed, "no descriptor");
        return nullptr;
    }
    MTLFunction* vertex = desc->vertexFunction();
    MTLFunction* fragment = desc->fragmentFunction();
    if (!vertex || vertex->functionType() != MTLFunctionTypeVertex)
    {
        FillStateError(error, kFailed, "the vertex function is missing or not a vertex function");
        return nullptr;
    }
    if (!fragment || fragment->functionType() != MTLFunctionTypeFragment)
    {
        FillStateError(error, kFailed, "the fragment function is missing or not a fragment function");
        return nullptr;
    }
    // Each fragment input must match a vertex output in both name and GLSL type, so a vec2 input
    // "uv" is refused when the vertex function writes "uv" as a vec3. Outputs that the fragment
    // function does not read are allowed.
    for (const MetalShaderVarying& in : fragment->Translated().varyings)
    {
        bool found = false;
        for (const MetalShaderVarying& out : vertex->Translated().varyings)
            found = found || (out.name == in.name && out.glslType == in.glslType);
        if (!found)
        {
            FillStateError(error, kFailed,
                           "the fragment input '" + in.name + "' is not an output of the vertex function");
            return nullptr;
        }
    }
    // From here on the half-built state is owned by this method, so each refusal below must
    // release it before returning.
    MTLRenderPipelineState* state = new MTLRenderPipelineState(desc->label());
    for (uint32_t i = 0; i < MTLRenderPipelineColorAttachmentDescriptorArray::kCount; ++i)
    {
        // ObjectIfAny does not create a missing attachment as the subscript does. An absent one
        // leaves its entry in state->colors at the defaults.
        const MTLRenderPipelineColorAttachmentDescriptor* color = desc->colorAttachments()->ObjectIfAny(i);
        if (!color)
            continue;
        MetalPipelineBlend& blend = state->colors[i];
        blend.format = color->pixelFormat();
        blend.blending = color->isBlendingEnabled();
        blend.rgbOperation = color->rgbBlendOperation();
        blend.alphaOperation = color->alphaBlendOperation();
        blend.sourceRgb = color->sourceRGBBlendFactor();
        blend.sourceAlpha = color->sourceAlphaBlendFactor();
        blend.destinationRgb = color->destinationRGBBlendFactor();
        blend.destinationAlpha = color->destinationAlphaBlendFactor();
        blend.writeMask = color->writeMask() & MTLColorWriteMaskAll;
    }
    // OpenGL ES 3.0 has one blend state and colour mask for every target.
    for (uint32_t i = 1; i < MTLRenderPipelineColorAttachmentDescriptorArray::kCount; ++i)
    {
        const MetalPipelineBlend& a = state->colors[0];
        const MetalPipelineBlend& b = state->colors[i];
        // An attachment without a pixel format is not drawn to, so its blend settings need not
        // agree with those of attachment 0.
        if (b.format == MTLPixelFormatInvalid)
            continue;
        // Operations and factors are compared only when blending is on, because they have no
        // effect otherwise. Two attachments with blending off and different source factors pass,
        // while different write masks are refused either way.
        if (a.blending != b.blending || a.writeMask != b.writeMask ||
            (a.blending && (a.rgbOperation != b.rgbOperation || a.alphaOperation != b.alphaOperation ||
                            a.sourceRgb != b.sourceRgb || a.sourceAlpha != b.sourceAlpha ||
                            a.destinationRgb != b.destinationRgb || a.destinationAlpha != b.destinationAlpha)))
        {
            FillStateError(error, kFailed,
                           "colour attachment " + std::to_string(i) +
                               " blends or masks unlike attachment 0, which OpenGL ES 3.0 cannot draw");
            state->release();
            return nullptr;
        }
    }
    state->depthFormat = desc->depthAttachmentPixelFormat();
    state->stencilFormat = desc->stencilAttachmentPixelFormat();
    // A sample count of zero is taken as one, meaning no multisampling.
    state->sampleCount = desc->sampleCount() ? desc->sampleCount() : 1;
    // The state takes its own references because the descriptor, which holds the others, may be
    // changed or destroyed while the pipeline lives. The destructor gives them back.
    state->vertexFunction = vertex;
    vertex->retain();
    state->fragmentFunction = fragment;
    fragment->retain();

    // The vertex descriptor may be null. A vertex function without attributes then still makes a
    // pipeline, while one with attributes is refused at the first of them.
    const MTLVertexDescriptor* vertexDesc = desc->vertexDescriptor();
    // Driven by what the shader reads, so descriptor attributes that the function does not use are
    // neither checked nor copied.
    for (const MetalShaderAttribute& input : vertex->Translated().attributes)
    {
        const MTLVertexAttributeDescriptor* attribute = vertexDesc ? vertexDesc->AttributeIfAny(input.location) : nullptr;
        const uint32_t components = attribute ? VertexFormatComponents(attribute->format()) : 0;
        const MTLVertexBufferLayoutDescriptor* layout =
            attribute ? vertexDesc->LayoutIfAny(attribute->bufferIndex()) : nullptr;
        // The order of the tests matters: a missing attribute has zero components and is caught
        // first, and a missing layout is caught before the last test reads it. A zero stride is a
        // fault only when stepping per vertex, where each vertex needs its own data.
        const char* fault = nullptr;
        if (!components)
            fault = "has no vertex format the layer reads";
        else if (!layout || (layout->stepFunction() == MTLVertexStepFunctionPerVertex && layout->stride() == 0))
            fault = "has no buffer layout with a stride";
        else if (layout->stepFunction() == MTLVertexStepFunctionPerInstance)
            fault = "steps per instance, which the layer does not draw";
        if (fault)
        {
            FillStateError(error, kFailed, "vertex attribute " + std::to_string(input.location) + " " + fault);
            state->release();
            return nullptr;
        }
        // No fault means that both attribute and layout were found, so they can be read here
        // without further checks.
        MetalPipelineAttribute entry;
        entry.location = input.location;
        entry.components = components;
        entry.format = MTLVertexFormat(attribute->format());
        entry.offset = attribute->offset();
        entry.bufferIndex = attribute->bufferIndex();
        entry.stride = layout->stride();
        entry.step = MTLVertexStepFunction(layout->stepFunction());
        state->attributes.push_back(entry);
    }

    std::string log;
    // Linking comes last because it is given the whole state, with colours, formats and attributes
    // filled in. A program of 0 means failure, and the destructor then has no program to forget.
    state->program = MetalExecutorLinkPipeline(*state, log);
    if (!state->program)
    {
        FillStateError(error, kFailed, "the functions do not link in OpenGL ES: " + log);
        state->release();
        return nullptr;
    }
    return state;
}

// ---- Depth-stencil states -------------------------------------------------------

void MTLDepthStencilDescriptor::setFrontFaceStencil(MTLStencilDescriptor* descriptor)
{
    AssignRetainedState(m_Front, descriptor);
}
void MTLDepthStencilDescriptor::setBackFaceStencil(MTLStencilDescriptor* descriptor)
{
    AssignRetainedState(m_Back, descriptor);
}
MTLDepthStencilDescriptor::~MTLDepthStencilDescriptor()
{
    AssignRetainedState(m_Front, static_cast<MTLStencilDescriptor*>(nullptr));
    AssignRetainedState(m_Back, static_cast<MTLStencilDescriptor*>(nullptr));
}

namespace
{
// The presence of a descriptor is what enables the stencil test for a face; without one the face
// keeps its default values.
MetalStencilFace FaceOf(const MTLStencilDescriptor* desc)
{
    MetalStencilFace face;
    if (!desc)
        return face;
    face.enabled = true;
    face.compare = desc->stencilCompareFunction();
    face.stencilFail = desc->stencilFailureOperation();
    face.depthFail = desc->depthFailureOperation();
    face.pass = desc->depthStencilPassOperation();
    face.readMask = desc->readMask();
    face.writeMask = desc->writeMask();
    return face;
}
} // namespace

// The settings are read out of the descriptor here, so changing its compare function or masks
// later does not alter a state already made.
MTLDepthStencilState::MTLDepthStencilState(const MTLDepthStencilDescriptor& desc)
    : depthCompare(desc.depthCompareFunction()), depthWrite(desc.isDepthWriteEnabled()),
      front(FaceOf(desc.frontFaceStencil())), back(FaceOf(desc.backFaceStencil())), m_Label(desc.label())
{
}

MTLDepthStencilState* MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor)
{
    // There is no NSError parameter to fill, so the missing descriptor is reported through the
    // layer's own channel.
    if (!descriptor)
    {
        ReportMetalLayerError("newDepthStencilStateWithDescriptor: no descriptor");
        return nullptr;
    }
    return new MTLDepthStencilState(*descriptor);
}

// ---- Samplers -------------------------------------------------------------------

MTLSamplerState::MTLSamplerState(const MTLSamplerDescriptor& desc)
    : minFilter(desc.minFilter), magFilter(desc.magFilter), mipFilter(desc.mipFilter), sAddress(desc.sAddress),
      tAddress(desc.tAddress), rAddress(desc.rAddress), maxAnisotropy(desc.maxAnisotropy),
      lodMinClamp(desc.lodMinClamp), lodMaxClamp(desc.lodMaxClamp), label(desc.label())
{
}

// As with depth-stencil states, the sampler reads its filters, address modes and clamps once, at
// creation, and a null descriptor gives a report and a null result.
MTLSamplerState* MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor)
{
    if (!descriptor)
    {
        ReportMetalLayerError("newSamplerStateWithDescriptor: no descriptor");
        return nullptr;
    }
    return new MTLSamplerState(*descriptor);
}
