// The movie request over the shell's movie slot.
#include "runtime/bindings/MovieBindingCalls.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Rounds to the nearest byte: 0.25 gives 63.75 + 0.5 = 64.25, so 64, and 1 gives 255.5, so 255.
// Clamping first keeps the conversion in range, since an out-of-range float to integer cast is
// undefined.
uint8_t ChannelByte(float value)
{
    // The comparison is false for NaN, which so becomes 0.
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}
} // namespace

ColorRGBA32 MovieColorBytes(const ColorRGBAf& color)
{
    return ColorRGBA32(ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b), ChannelByte(color.a));
}

bool ScriptPlayFullScreenMovie(MonoString* path, const ColorRGBAf* color, int controlMode, int scalingMode)
{
    const ShellMovieSlots& shell = Registered<ShellMovieSlots>();
    // Without a shell player the request is dropped before the path is converted, and the result
    // is still true.
    if (shell.PlayFullScreenMovie == nullptr)
        return true;
    const EngineString text = ScriptStringToUTF8String(path);
    // A missing colour means opaque black, bytes 0, 0, 0, 255.
    const ColorRGBA32 bytes = MovieColorBytes(color != nullptr ? *color : ColorRGBAf(0, 0, 0, 1));
    // Fixes the order as red, green, blue, alpha. The text and this array are locals, so both
    // pointers are valid only during the call.
    const uint8_t channels[4] = {bytes.r, bytes.g, bytes.b, bytes.a};
    shell.PlayFullScreenMovie(text.data(), text.size(), channels, controlMode, scalingMode);
    return true;
}
