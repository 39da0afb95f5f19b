// The Metal descriptor classes, looked up by name in the framework bundle at
// start-up: the back end links to no Metal class and makes every descriptor
// through these slots.
#pragma once

class MTLClass;
class NSBundle;
class NSObject;

enum MetalClassSlot
{
    kMetalDepthStencilDescriptor,
    kMetalStencilDescriptor,
    kMetalRenderPipelineDescriptor,
    kMetalRenderPipelineColorAttachmentDescriptor,
    kMetalRenderPassDescriptor,
    kMetalRenderPassAttachmentDescriptor,
    kMetalRenderPassColorAttachmentDescriptor,
    kMetalRenderPassDepthAttachmentDescriptor,
    kMetalRenderPassStencilAttachmentDescriptor,
    kMetalSamplerDescriptor,
    kMetalVertexDescriptor,
    kMetalVertexAttributeDescriptor,
    kMetalVertexBufferLayoutDescriptor,
    kMetalTextureDescriptor,
    kMetalClassSlotCount,
};

// Fills every slot from the bundle (a name it lacks leaves its slot null);
// a null bundle empties them.
void LoadMetalClasses(const NSBundle* bundle);
const MTLClass* MetalClass(MetalClassSlot slot);
// A new instance (count 1) of the slot's class, or null when the class was
// not found.
template <typename T>
T* NewMetalObject(MetalClassSlot slot);
