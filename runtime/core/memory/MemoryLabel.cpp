// Names of the built-in memory labels, as the out-of-memory report prints them.
#include "runtime/core/memory/MemoryLabel.h"

// Turns a label number into a printable name by indexing a table, so the names must stay in the
// order of the enum: entry 0 is Default, 39 BaseObject, 78 TempAlloc. The compiler rejects too
// many names, but a missing one would shift those after it and leave a null pointer at the end.
static const char* const kMemoryLabelNames[kMemLabelCount] = {
    "Default", "Permanent", "NewDelete", "MallocFree", "Thread", "PVS", "Manager", "DynamicGeometry", "VertexData",
    "ImmediateGeometry", "Geometry", "BatchedGeometry", "Particles", "Texture", "Shader", "TextureCache", "GfxDevice",
    "GfxThread", "Animation", "Audio", "AudioData", "AudioProcessing", "FMOD", "FMODStream", "FMODSample",
    "FMODExtraDSP", "Font", "Physics", "Serialization", "Input", "IO", "IO2", "ThreadStack", "TextAsset",
    "GarbageCollector", "GLib", "GLibImage", "Mono", "MonoCode", "BaseObject", "Resource", "Renderer", "Transform",
    "File", "TempOverflow", "Network", "WebCam", "Profiler", "MemoryProfiler", "MemoryProfilerString", "Culling",
    "Skinning", "Terrain", "Shadow", "STL", "String", "StaticString", "DynamicArray", "UTF16String", "Utility", "Curl",
    "PoolAlloc", "Navigation", "AssetServerCache", "TypeTree", "ScriptManager", "Substance", "Sprites",
    "ClusterRenderer", "EditorGui", "EditorUtility", "VersionControl", "UndoBuffer", "Undo", "AssetDatabase",
    "PreviewImage", "AssetImporter", "FBXImporter", "TempAlloc", "PS3VideoMemory", "PS3RingBuffers", "PS3RSXBuffers",
    "PS3DelayedRelease", "PSP2GXMBuffers", "PSP2GXMVertexData", "WinRTTLS",
};

const char* MemoryLabelName(MemoryLabel label)
{
    // Labels are signed, so negative values need the lower check; 86, the no-label value, also
    // fails here and prints as Custom.
    if (label >= 0 && label < kMemLabelCount)
        return kMemoryLabelNames[label];
    return "Custom";
}
