// Internal calls of the managed WebCamTexture: creation, play state, the
// camera request, the device list and pixel reads of the current frame.
// Every call on a wrapper resolves it with the throwing lookup first.
#include "runtime/audio/VideoTexture.h"
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/gfx/ImagePixelAccess.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdint>
#include <string>
#include <vector>

#include <mono/metadata/object.h>

namespace
{
// Managed webcam calls arrive at free functions bound by name through the row table at the end.
// Calls on an existing wrapper resolve it to the native texture first and answer zero, null or
// nothing if none comes back. Creation builds the native texture, joins it to the wrapper and only
// then stores the camera request. Play, Pause and Stop forward to that texture, and the block and
// single-pixel reads take its current image buffer, which they touch only once capture exists. The
// full-frame read has the texture fill a managed array itself.
const char kNotRunning[] = "Cannot get pixels when webcam is not running";

// The managed WebCamDevice element: the name reference, then the flags.
struct ScriptWebCamDevice
{
    // The field order and size must equal the managed struct's, because get_devices writes
    // elements through this type and uses its sizeof as the array stride. With 8-byte pointers
    // that is 8 for the name, 4 for the flags and 4 of padding, so 16 bytes an element.
    MonoString* name;
    int32_t flags;
};

// Callers still test the result for null after the lookup, so no member is reached through a
// missing texture.
WebCamTexture* WebCamSelf(MonoObject* self) { return ScriptingObjectToChecked<WebCamTexture>(self, kClassWebCamTexture); }

// Null and empty managed strings both become an empty std::string, which creation reads as "no
// device chosen".
std::string ToUTF8(MonoString* text)
{
    if (text == nullptr)
        return std::string();
    const EngineString value = ScriptStringToUTF8String(text);
    // Copied with its explicit size, so the text is not cut at an embedded zero character.
    return std::string(value.data(), value.size());
}

// The count is narrowed to int here without a test, so the caller must have bounded it first;
// GetPixels32 does so before its call.
MonoArray* NewColor32Array(int64_t count)
{
    return ScriptArrayNew(BindingBuiltinClass(kBuiltinColor32), (int)sizeof(ColorRGBA32), (int)count);
}
} // namespace

void WebCamTexture_Internal_CreateWebCamTexture(MonoObject* self, MonoString* device, int requestedWidth,
                                                int requestedHeight, int maxFramerate)
{
    // The name is converted before the native object is made, and is kept as a native copy for the
    // last step.
    const std::string name = ToUTF8(device);
    WebCamTexture* texture = static_cast<WebCamTexture*>(
        Object::CreateByClassID(kClassWebCamTexture, 0, kMemTexture, kCreateObjectDefault));
    // On failure the managed wrapper is left with no native texture attached.
    if (texture == nullptr)
        return;
    // Defaults come first so that they cannot overwrite the requested rate, size and device stored
    // below.
    texture->ResetToDefaults();
    // The wrapper is joined before the awake step, so the texture already has its managed side
    // when AwakeAfterLoad runs.
    AttachManagedWrapper(self, texture);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetRequestedFPS((float)maxFramerate);
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    // An empty name is replaced by the resolved default now, so the texture stores a concrete
    // device. The deviceName setter, by contrast, stores an empty name as it is.
    texture->SetDeviceName(name.empty() ? GetWebCamDeviceNameOrDefault(*texture) : name);
}

void WebCamTexture_INTERNAL_CALL_Play(MonoObject* self)
{
    if (WebCamTexture* texture = WebCamSelf(self))
        texture->Play();
}
void WebCamTexture_INTERNAL_CALL_Pause(MonoObject* self)
{
    if (WebCamTexture* texture = WebCamSelf(self))
        texture->Pause();
}
void WebCamTexture_INTERNAL_CALL_Stop(MonoObject* self)
{
    if (WebCamTexture* texture = WebCamSelf(self))
        texture->Stop();
}
MonoBoolean WebCamTexture_get_isPlaying(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    // The conditional binds looser than &&, so this is (found and playing) ? 1 : 0; a missing
    // texture reads as not playing.
    return texture != nullptr && texture->IsPlaying() ? 1 : 0;
}
MonoString* WebCamTexture_get_deviceName(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    // Answers the resolved device name rather than the raw stored one, so a texture whose name was
    // set to empty can still report the default camera.
    return texture != nullptr ? ScriptStringNewUTF8(GetWebCamDeviceNameOrDefault(*texture).c_str()) : nullptr;
}
void WebCamTexture_set_deviceName(MonoObject* self, MonoString* name)
{
    if (WebCamTexture* texture = WebCamSelf(self))
        texture->SetDeviceName(ToUTF8(name));
}
float WebCamTexture_get_requestedFPS(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    return texture != nullptr ? texture->GetRequestedFPS() : 0.0f;
}
void WebCamTexture_set_requestedFPS(MonoObject* self, float fps)
{
    if (WebCamTexture* texture = WebCamSelf(self))
        texture->SetRequestedFPS(fps);
}
int WebCamTexture_get_requestedWidth(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    return texture != nullptr ? texture->GetRequestedWidth() : 0;
}
void WebCamTexture_set_requestedWidth(MonoObject* self, int width)
{
    if (WebCamTexture* texture = WebCamSelf(self))
        texture->SetRequestedWidth(width);
}
int WebCamTexture_get_requestedHeight(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    return texture != nullptr ? texture->GetRequestedHeight() : 0;
}
void WebCamTexture_set_requestedHeight(MonoObject* self, int height)
{
    if (WebCamTexture* texture = WebCamSelf(self))
        texture->SetRequestedHeight(height);
}
MonoBoolean WebCamTexture_get_isReadable(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    return texture != nullptr && texture->IsReadable() ? 1 : 0;
}
void WebCamTexture_MarkNonReadable(MonoObject* self)
{
    // One-way from script: the table has a getter for this flag but no call that turns it back on.
    if (WebCamTexture* texture = WebCamSelf(self))
        texture->SetReadable(false);
}
MonoArray* WebCamTexture_get_devices()
{
    std::vector<WebCamDeviceEntry> devices;
    EnumerateWebCamDevices(devices);
    // The array is sized from the finished device list, so no cameras gives an empty array rather
    // than null; null means the allocation failed.
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinWebCamDevice), (int)sizeof(ScriptWebCamDevice),
                                      (int)devices.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < devices.size(); ++i)
    {
        ScriptWebCamDevice* element =
            static_cast<ScriptWebCamDevice*>(ScriptArrayElementAddress(array, (int)i, sizeof(ScriptWebCamDevice)));
        // The name is a managed reference inside a heap array, so it is stored through the
        // collector's write barrier. A plain assignment could hide the new string from a
        // generational collection. The flags are a plain integer and need none.
        mono_gc_wbarrier_generic_store(&element->name, (MonoObject*)ScriptStringNewUTF8(devices[i].name.c_str()));
        element->flags = devices[i].flags;
    }
    return array;
}
ColorRGBAf WebCamTexture_GetPixel(MonoObject* self, int x, int y)
{
    WebCamTexture* texture = WebCamSelf(self);
    if (texture == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    // A texture that is not capturing logs an error, while a missing or empty buffer below gives
    // the same transparent black silently.
    if (!texture->IsCaptureCreated())
    {
        LogString(kLogModeError, kNotRunning);
        return ColorRGBAf(0, 0, 0, 0);
    }
    const uint32_t* buffer = texture->GetImageBuffer();
    if (buffer == nullptr || texture->GetBufferRowLength() <= 0 || texture->GetBufferRows() <= 0)
        return ColorRGBAf(0, 0, 0, 0);
    // Wrap mode 0 leaves clamping off for coordinates outside the image; every other mode turns it
    // on.
    const bool clamp = texture->GetSettings().m_WrapMode != 0;
    // The buffer's own row length and row count are used, not the requested size, since the camera
    // may deliver another one.
    const ColorRGBA32 pixel =
        GetImagePixel32(reinterpret_cast<const uint8_t*>(buffer), texture->GetBufferRowLength(),
                        texture->GetBufferRows(), kTexFormatBGRA32, clamp, x, y);
    // Bytes are scaled to the 0 to 1 range: 255 gives 1.0 and 51 gives 0.2.
    return ColorRGBAf(pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f, pixel.a / 255.0f);
}
MonoArray* WebCamTexture_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
{
    WebCamTexture* texture = WebCamSelf(self);
    if (texture == nullptr)
        return nullptr;
    // Sizes are checked in 64 bits before anything is made.
    const int64_t count = (int64_t)blockWidth * (int64_t)blockHeight;
    // The limit keeps the byte size within an int: at 16 bytes a colour it is 134217727 elements.
    // A block of 20000 by 10000 is 200000000 and is refused, 2000 by 1000 passes. Both signs are
    // tested separately because two negative sides multiply to a positive count. Zero is accepted.
    if (blockWidth < 0 || blockHeight < 0 || count > INT32_MAX / (int64_t)sizeof(ColorRGBAf))
    {
        LogString(kLogModeError, "Width and height must be positive");
        return ScriptArrayNew(BindingBuiltinClass(kBuiltinColor), (int)sizeof(ColorRGBAf), 0);
    }
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinColor), (int)sizeof(ColorRGBAf), (int)count);
    // An empty block returns before the address of element 0 is asked for, which an empty array
    // does not have.
    if (array == nullptr || count == 0)
        return array;
    // The array already exists, so a camera that is not running yields the requested length in
    // zeroed colours, not null.
    if (!texture->IsCaptureCreated())
    {
        LogString(kLogModeError, kNotRunning);
        return array;
    }
    const uint32_t* buffer = texture->GetImageBuffer();
    if (buffer == nullptr)
        return array;
    // Converts straight into the managed array's storage, so the array must hold blockWidth *
    // blockHeight elements, as allocated above.
    GetImagePixels(reinterpret_cast<const uint8_t*>(buffer), texture->GetBufferRowLength(), texture->GetBufferRows(),
                   kTexFormatBGRA32, x, y, blockWidth, blockHeight,
                   static_cast<ColorRGBAf*>(ScriptArrayElementAddress(array, 0, sizeof(ColorRGBAf))));
    return array;
}
// Fills the caller's array when one is given, which lets a script reuse it each frame, and
// otherwise allocates one. The same array is returned either way.
MonoArray* WebCamTexture_GetPixels32(MonoObject* self, MonoArray* colors)
{
    WebCamTexture* texture = WebCamSelf(self);
    if (texture == nullptr)
        return nullptr;
    const int w = texture->ReadDataWidth(), h = texture->ReadDataHeight();
    const int64_t pixels = (int64_t)w * (int64_t)h;
    if (colors != nullptr)
    {
        const int length = ScriptArrayLength(colors);
        // The length must match exactly; a larger array is refused too. At 640 by 480 only 307200
        // elements pass. This comes before the running test, so a mismatch returns null even when
        // the camera is stopped.
        if ((int64_t)length != pixels)
        {
            LogStringFormat(kLogModeError, 0, "Input color array length needs to match width * height, but %d != %d * %d",
                            length, w, h);
            return nullptr;
        }
    }
    else
    {
        // Must precede NewColor32Array, which casts the count to int. At 4 bytes a pixel the limit
        // is 536870911 pixels.
        if (w < 0 || h < 0 || pixels > INT32_MAX / (int64_t)sizeof(ColorRGBA32))
            return nullptr;
        colors = NewColor32Array(pixels);
        if (colors == nullptr)
            return nullptr;
    }
    if (!texture->IsCaptureCreated())
    {
        LogString(kLogModeError, kNotRunning);
        // The array goes back unwritten: a caller's array keeps its earlier pixels, a new one
        // stays zeroed.
        return colors;
    }
    const int64_t bytes = (int64_t)ScriptArrayLength(colors) * (int64_t)sizeof(ColorRGBA32);
    if (bytes < (int64_t)w * 4 * (int64_t)h)
    {
        LogString(kLogModeError, "Buffer is too small to get image data");
        return colors;
    }
    // With no pixels there is no element 0 to point at, so the read is skipped and the empty array
    // returned.
    if (pixels > 0)
        texture->ReadPixels32(static_cast<uint8_t*>(ScriptArrayElementAddress(colors, 0, sizeof(ColorRGBA32))), w, h);
    return colors;
}
int WebCamTexture_get_videoRotationAngle(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    return texture != nullptr ? texture->GetVideoRotationAngle() : 0;
}
MonoBoolean WebCamTexture_get_videoVerticallyMirrored(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    return texture != nullptr && texture->IsVideoVerticallyMirrored() ? 1 : 0;
}
MonoBoolean WebCamTexture_get_didUpdateThisFrame(MonoObject* self)
{
    WebCamTexture* texture = WebCamSelf(self);
    return texture != nullptr && texture->DidUpdateThisFrame() ? 1 : 0;
}

namespace
{
// One name yields both halves of a row: get_isPlaying becomes the managed name ending in
// "WebCamTexture::get_isPlaying" and the address of WebCamTexture_get_isPlaying. Renaming a
// function therefore changes the managed name it answers to.
#define WEBCAM_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.WebCamTexture::" #Name, &WebCamTexture_##Name)

// A function above is reachable from script only through its row here, and its parameters must
// agree with the managed declaration, since Mono calls it through a bare pointer.
const InternalCallRow kWebCamTextureRows[] = {
    WEBCAM_ROW(Internal_CreateWebCamTexture),
    WEBCAM_ROW(INTERNAL_CALL_Play),
    WEBCAM_ROW(INTERNAL_CALL_Pause),
    WEBCAM_ROW(INTERNAL_CALL_Stop),
    WEBCAM_ROW(get_isPlaying),
    WEBCAM_ROW(get_deviceName),
    WEBCAM_ROW(set_deviceName),
    WEBCAM_ROW(get_requestedFPS),
    WEBCAM_ROW(set_requestedFPS),
    WEBCAM_ROW(get_requestedWidth),
    WEBCAM_ROW(set_requestedWidth),
    WEBCAM_ROW(get_requestedHeight),
    WEBCAM_ROW(set_requestedHeight),
    WEBCAM_ROW(get_isReadable),
    WEBCAM_ROW(MarkNonReadable),
    WEBCAM_ROW(get_devices),
    WEBCAM_ROW(GetPixel),
    WEBCAM_ROW(GetPixels),
    WEBCAM_ROW(GetPixels32),
    WEBCAM_ROW(get_videoRotationAngle),
    WEBCAM_ROW(get_videoVerticallyMirrored),
    WEBCAM_ROW(get_didUpdateThisFrame),
};
#undef WEBCAM_ROW
} // namespace

InternalCallGroup WebCamTextureBindingRows() { return MakeInternalCallGroup(kWebCamTextureRows); }
