/*
 * Descriptors are made in two steps: a load asks the bundle for each class name and keeps the
 * answers in a process-wide table, and later calls allocate from one slot of that table and cast
 * the result to the wanted type. Until the load has run with a bundle, the slots are null and
 * creation returns null.
 */
#include "runtime/gfx/metal/MetalClasses.h"

#include "platform/gpu/metal/MetalLayer.h"

namespace
{
// Indexed by MetalClassSlot, so the order must follow the enum: kMetalSamplerDescriptor is 9 and
// entry 9 names MTLSamplerDescriptor.
const char* const kClassNames[kMetalClassSlotCount] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};
const MTLClass* gClasses[kMetalClassSlotCount] = {};
} // namespace

void LoadMetalClasses(const NSBundle* bundle)
{
    for (int i = 0; i < kMetalClassSlotCount; ++i)
        gClasses[i] = bundle ? bundle->classNamed(kClassNames[i]) : nullptr;
}

const MTLClass* MetalClass(MetalClassSlot slot)
{
    // An index outside the table, kMetalClassSlotCount included, reads like a class that was not
    // found.
    return slot >= 0 && slot < kMetalClassSlotCount ? gClasses[slot] : nullptr;
}

template <typename T>
T* NewMetalObject(MetalClassSlot slot)
{
    const MTLClass* cls = MetalClass(slot);
    if (!cls)
        return nullptr;
    NSObject* object = cls->alloc();
    T* typed = dynamic_cast<T*>(object);
    // When the slot's class is not a T, the new object is released here, since the caller gets
    // null and could not do it.
    if (!typed)
        object->release();
    return typed;
}

// The template's body is in this source file alone, so a type that other sources create needs an
// explicit instantiation here or their calls fail to link.
template MTLRenderPassDescriptor* NewMetalObject<MTLRenderPassDescriptor>(MetalClassSlot);
template MTLRenderPassColorAttachmentDescriptor* NewMetalObject<MTLRenderPassColorAttachmentDescriptor>(MetalClassSlot);
template MTLRenderPassDepthAttachmentDescriptor* NewMetalObject<MTLRenderPassDepthAttachmentDescriptor>(MetalClassSlot);
template MTLRenderPassStencilAttachmentDescriptor* NewMetalObject<MTLRenderPassStencilAttachmentDescriptor>(
    MetalClassSlot);
template MTLTextureDescriptor* NewMetalObject<MTLTextureDescriptor>(MetalClassSlot);
template MTLSamplerDescriptor* NewMetalObject<MTLSamplerDescriptor>(MetalClassSlot);
template MTLVertexDescriptor* NewMetalObject<MTLVertexDescriptor>(MetalClassSlot);
template MTLVertexAttributeDescriptor* NewMetalObject<MTLVertexAttributeDescriptor>(MetalClassSlot);
template MTLVertexBufferLayoutDescriptor* NewMetalObject<MTLVertexBufferLayoutDescriptor>(MetalClassSlot);
template MTLRenderPipelineDescriptor* NewMetalObject<MTLRenderPipelineDescriptor>(MetalClassSlot);
template MTLRenderPipelineColorAttachmentDescriptor* NewMetalObject<MTLRenderPipelineColorAttachmentDescriptor>(
    MetalClassSlot);
template MTLDepthStencilDescriptor* NewMetalObject<MTLDepthStencilDescriptor>(MetalClassSlot);
template MTLStencilDescriptor* NewMetalObject<MTLStencilDescriptor>(MetalClassSlot);
