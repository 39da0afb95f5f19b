// Memory labels: every engine allocation names what the memory is for.
// 0..85 are the built-in labels, 86 means "no label", higher values are custom.
#pragma once

#include <cstdint>

typedef int32_t MemoryLabel;

enum : MemoryLabel
{
    kMemDefault = 0, kMemPermanent, kMemNewDelete, kMemMallocFree, kMemThread, kMemPVS, kMemManager,
    kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry,
    kMemParticles, kMemTexture, kMemShader, kMemTextureCache, kMemGfxDevice, kMemGfxThread, kMemAnimation,
    kMemAudio, kMemAudioData, kMemAudioProcessing, kMemFMOD, kMemFMODStream, kMemFMODSample,
    kMemFMODExtraDSP, kMemFont, kMemPhysics, kMemSerialization, kMemInput, kMemIO, kMemIO2, kMemThreadStack,
    kMemTextAsset, kMemGarbageCollector, kMemGLib, kMemGLibImage, kMemMono, kMemMonoCode, kMemBaseObject,
    kMemResource, kMemRenderer, kMemTransform, kMemFile, kMemTempOverflow, kMemNetwork, kMemWebCam,
    kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString, kMemCulling, kMemSkinning, kMemTerrain,
    kMemShadow, kMemSTL, kMemString, kMemStaticString, kMemDynamicArray, kMemUTF16String, kMemUtility,
    kMemCurl, kMemPoolAlloc, kMemNavigation, kMemAssetServerCache, kMemTypeTree, kMemScriptManager,
    kMemSubstance, kMemSprites, kMemClusterRenderer, kMemEditorGui, kMemEditorUtility, kMemVersionControl,
    kMemUndoBuffer, kMemUndo, kMemAssetDatabase, kMemPreviewImage, kMemAssetImporter, kMemFBXImporter,
    kMemTempAlloc, kMemPS3VideoMemory, kMemPS3RingBuffers, kMemPS3RSXBuffers, kMemPS3DelayedRelease,
    kMemPSP2GXMBuffers, kMemPSP2GXMVertexData, kMemWinRTTLS,
    kMemLabelCount,                 // 86: the number of built-in labels
    kMemNoLabel = kMemLabelCount    // 86 maps to no allocator
};

static_assert(kMemTempAlloc == 78 && kMemBaseObject == 39 && kMemWinRTTLS == 85, "stored label numbers");

// The label's name for memory reports: "Default", "TempAlloc", ...; labels
// above the built-in range print as "Custom".
const char* MemoryLabelName(MemoryLabel label);

// Runs before the allocator router is first built: fills the player's table of
// label constants (runtime/core/memory/MemoryLabelConstants.h). It allocates nothing.
void InitializeMemoryLabelConstants();
