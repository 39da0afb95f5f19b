// Shader compiling and the driver's log, printed as the engine's other
// shader errors are: the shader's name, the stage, the source line by line.
#include "runtime/gfx/gles/GlslShaderCompile.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/gles/GLFunctions.h"

namespace
{
// Compiles one shader stage and, on failure, logs the driver's message behind the shader's name,
// the stage and its source. CompileShaderSource hands its failures to PrintShaderLog, which can
// also be called directly for a program's link log.
const int kInfoLogSize = 4096;
// Indexed by the object kind, so the order must follow the first two values of GlslObjectKind.
const char* const kStageNames[] = {"vertex program", "fragment shader"};
} // namespace

bool CompileShaderSource(uint32_t shader, int kind, const char* text)
{
    GL().glShaderSource(shader, 1, &text, nullptr);
    GL().glCompileShader(shader);
    GLint compiled = 0;
    GL().glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != 0)
        return true;
    PrintShaderLog(shader, kind, text);
    return false;
}

void PrintShaderLog(uint32_t object, int kind, const char* sourceText)
{
    char log[kInfoLogSize] = {};
    GLsizei length = 0;
    // Programs and shaders have separate log queries in GL, and the kind must match the object.
    if (kind == kGlslProgram)
        GL().glGetProgramInfoLog(object, kInfoLogSize, &length, log);
    else
        GL().glGetShaderInfoLog(object, kInfoLogSize, &length, log);
    // With an empty log the source is not printed either.
    if (length <= 0)
        return;
    log[kInfoLogSize - 1] = '\0';
    if (sourceText != nullptr && kind != kGlslProgram)
    {
        LogStringFormat(kLogModeError, 0, "-------- %s\n", CurrentLoadingShaderName());
        LogStringFormat(kLogModeError, 0, "-------- failed compiling %s:\n", kStageNames[kind]);
        PrintTextByLines(sourceText, -1);
    }
    LogStringFormat(kLogModeError, 0, "-------- GLSL error: %s\n\n", log);
}
