// The temporary render-texture pool: image effects, cameras and scripts ask
// for short-lived render textures by description; textures given back are
// handed out again to a matching request and destroyed when no one asked for
// them within a number of frames. Textures are held by instance ID, so one
// destroyed elsewhere simply stops matching.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

class RenderTexture;

// Request flags.
enum TempRenderTextureFlags : uint32_t
{
    kTempRTCubeMap = 1,
    // A reused texture's contents are discarded and its surface hint set.
    kTempRTDiscardContents = 2,
    kTempRTDepthOption = 4,
};

// Read/write modes: follow the colour space, linear, sRGB.
enum TempRenderTextureReadWrite
{
    kTempRTReadWriteDefault = 0,
    kTempRTReadWriteLinear = 1,
    kTempRTReadWriteSRGB = 2,
};

class TempRenderTexturePool
{
public:
    // A width or height of 0 or less takes the current camera's pixel size (a
    // negative -n divides it by n); null for such a request without a camera,
    // for a cube map that is not square and a power of two, and for a sample
    // count other than 1, 2, 4 or 8.
    RenderTexture* Acquire(int width, int height, int depthFormat, int format, uint32_t flags, int readWrite,
                           int antiAliasing);
    // Gives a texture back; one that was not handed out is refused with an error.
    void Release(RenderTexture* texture);
    // Advances the frame counter and destroys textures given back more than
    // maxAge frames ago.
    void ReleaseIdle(int maxAge);
    // Destroys every texture, handed out or not.
    void ReleaseAll();

    int GetFrameCounter() const { return m_FrameCounter; }
    int GetCreatedCount() const { return m_CreatedCount; }
    int FreeCount() const { return (int)m_Free.size(); }
    int HandedOutCount() const { return (int)m_HandedOut.size(); }

private:
    // The size a texture was asked with: the device may shrink a texture to
    // its limit when it is created, and such a texture still serves the
    // request that made it.
    struct RequestedSize
    {
        int32_t width;
        int32_t height;
    };
    struct FreeNode
    {
        int32_t releaseStamp;
        int32_t instanceID;
        RequestedSize requested;
    };
    // Oldest release first.
    std::list<FreeNode> m_Free;
    // Instance ID -> the size it was asked with.
    std::map<int32_t, RequestedSize> m_HandedOut;
    // A texture moves between the two lists every frame: their nodes are
    // kept for the next move, so that a frame like the last allocates nothing.
    std::list<FreeNode> m_SpareFreeNodes;
    std::vector<std::map<int32_t, RequestedSize>::node_type> m_SpareHandedOutNodes;
    void NoteHandedOut(int32_t instanceID, const RequestedSize& requested);
    int32_t m_CreatedCount = 0;
    int32_t m_FrameCounter = 0;
};

void CreateTempRenderTexturePool();
// Frees the pool's bookkeeping without destroying its textures.
void DestroyTempRenderTexturePool();
// Null before CreateTempRenderTexturePool and after DestroyTempRenderTexturePool.
TempRenderTexturePool* TempRenderTexturePoolInstance();
