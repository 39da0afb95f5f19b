// The scripted driver's functions: a do-nothing thunk per table entry, with
// the queries and object creation replaced by functions that read the
// current driver's state.
#include "runtime/gfx/gles/GLScriptedDriver.h"

#include <cassert>
#include <sstream>

// GL entry points are plain function pointers with no room for an object, so the replacements
// below find their driver through this static pointer. State() does not check it: they may run
// only while a GLScriptedDriver exists.
struct GLScriptedDriverAccess
{
    static GLScriptedDriver* s_Current;
    static GLScriptedDriver::State& State() { return s_Current->m_State; }
    static bool Complete()
    {
        GLScriptedDriver::State& s = State();
        // Without a completeness rule every framebuffer is complete. A rule sees the formats last
        // recorded, not what is really attached.
        return !s_Current->m_Completeness ||
               s_Current->m_Completeness(s.lastInternalFormat, s.lastFormat, s.lastType, s.lastRenderbufferFormat);
    }
};
GLScriptedDriver* GLScriptedDriverAccess::s_Current = nullptr;

namespace
{
using Access = GLScriptedDriverAccess;

// Left undefined, so a table entry whose type is not a GL function pointer fails to compile.
template<class Function>
struct NoOp;

template<class Result, class... Arguments>
struct NoOp<Result(GL_APIENTRY*)(Arguments...)>
{
    // Result() is zero or null and is also valid for void, so an unreplaced glGetError reports 0,
    // which is GL_NO_ERROR.
    static Result GL_APIENTRY Call(Arguments...) { return Result(); }
};

const GLubyte* GL_APIENTRY ScriptedGetString(GLenum name)
{
    auto found = Access::State().strings.find(name);
    // A name never set and a name set to null both answer null.
    if (found == Access::State().strings.end() || !found->second)
        return nullptr;
    return reinterpret_cast<const GLubyte*>(found->second->c_str());
}

const GLubyte* GL_APIENTRY ScriptedGetStringi(GLenum name, GLuint index)
{
    const std::vector<std::string>& words = Access::State().extensionWords;
    if (name != GL_EXTENSIONS || index >= words.size())
        return nullptr;
    return reinterpret_cast<const GLubyte*>(words[index].c_str());
}

void GL_APIENTRY ScriptedGetIntegerv(GLenum name, GLint* data)
{
    // The count follows the extension words unless a test has set its own number for it.
    if (name == GL_NUM_EXTENSIONS && !Access::State().integers.count(name))
    {
        *data = GLint(Access::State().extensionWords.size());
        return;
    }
    auto found = Access::State().integers.find(name);
    if (found == Access::State().integers.end())
    {
        *data = 0;
        return;
    }
    // Writes as many values as were set, so the caller's array must have room for all of them.
    for (size_t i = 0; i < found->second.size(); ++i)
        data[i] = found->second[i];
}

void GL_APIENTRY ScriptedGetFloatv(GLenum name, GLfloat* data)
{
    auto found = Access::State().floats.find(name);
    *data = found == Access::State().floats.end() ? 0.0f : found->second;
}

void GL_APIENTRY ScriptedGetShaderPrecisionFormat(GLenum, GLenum, GLint* range, GLint* precision)
{
    // The figures of a 32-bit float, given for every shader and precision type.
    range[0] = range[1] = 127;
    *precision = 23;
}

void GL_APIENTRY ScriptedGenNames(GLsizei count, GLuint* names)
{
    // One counter serves all object kinds, so a texture and a buffer never share a name.
    for (GLsizei i = 0; i < count; ++i)
        names[i] = Access::State().nextName++;
}

GLuint GL_APIENTRY ScriptedCreateObject()
{
    return Access::State().nextName++;
}

GLuint GL_APIENTRY ScriptedCreateShader(GLenum)
{
    return Access::State().nextName++;
}

void GL_APIENTRY ScriptedTexImage2D(GLenum, GLint, GLint internalFormat, GLsizei, GLsizei, GLint, GLenum format,
                                    GLenum type, const void*)
{
    // Only the formats are kept, for the next completeness check; target, size and pixels are
    // ignored.
    Access::State().lastInternalFormat = internalFormat;
    Access::State().lastFormat = format;
    Access::State().lastType = type;
}

void GL_APIENTRY ScriptedRenderbufferStorage(GLenum, GLenum internalFormat, GLsizei, GLsizei)
{
    Access::State().lastRenderbufferFormat = internalFormat;
}

GLenum GL_APIENTRY ScriptedCheckFramebufferStatus(GLenum)
{
    // Has to be worked out before the reset below, or the rule would see 0 as the renderbuffer
    // format. The texture formats stay until the next glTexImage2D.
    GLenum status = Access::Complete() ? GL_FRAMEBUFFER_COMPLETE : GL_FRAMEBUFFER_UNSUPPORTED;
    // Each probe starts from its own attachments.
    Access::State().lastRenderbufferFormat = 0;
    return status;
}

// Compiles and links succeed.
void GL_APIENTRY ScriptedGetObjectiv(GLuint, GLenum name, GLint* value)
{
    *value = (name == GL_COMPILE_STATUS || name == GL_LINK_STATUS) ? GL_TRUE : 0;
}
} // namespace

GLScriptedDriver::GLScriptedDriver() : m_Previous(gGLFunctions)
{
    // Only one scripted driver may exist at a time, as all of them would share s_Current.
    assert(!Access::s_Current);
    Access::s_Current = this;
// Fills every entry first; the assignments after it then replace some. In the other order the
// no-ops would overwrite them.
#define QORTA_GL_NOOP(type, name) m_Table.name = &NoOp<type>::Call;
    QORTA_GL_FUNCTIONS(QORTA_GL_NOOP)
#undef QORTA_GL_NOOP
    m_Table.glGetString = ScriptedGetString;
    m_Table.glGetStringi = ScriptedGetStringi;
    m_Table.glGetIntegerv = ScriptedGetIntegerv;
    m_Table.glGetFloatv = ScriptedGetFloatv;
    m_Table.glGetShaderPrecisionFormat = ScriptedGetShaderPrecisionFormat;
    m_Table.glGenBuffers = ScriptedGenNames;
    m_Table.glGenTextures = ScriptedGenNames;
    m_Table.glGenFramebuffers = ScriptedGenNames;
    m_Table.glGenRenderbuffers = ScriptedGenNames;
    m_Table.glCreateProgram = ScriptedCreateObject;
    m_Table.glCreateShader = ScriptedCreateShader;
    m_Table.glTexImage2D = ScriptedTexImage2D;
    m_Table.glRenderbufferStorage = ScriptedRenderbufferStorage;
    m_Table.glCheckFramebufferStatus = ScriptedCheckFramebufferStatus;
    m_Table.glGetShaderiv = ScriptedGetObjectiv;
    m_Table.glGetProgramiv = ScriptedGetObjectiv;
    SetActiveGLFunctions(&m_Table);
}

GLScriptedDriver::~GLScriptedDriver()
{
    // Puts back the table that was active at construction, which must therefore still exist if it
    // was not null.
    SetActiveGLFunctions(m_Previous);
    Access::s_Current = nullptr;
}

void GLScriptedDriver::SetString(GLenum name, const char* value)
{
    m_State.strings[name] = value ? std::optional<std::string>(value) : std::nullopt;
    if (name != GL_EXTENSIONS)
        return;
    // Rebuilt on each call so that glGetStringi and the extension count agree with glGetString:
    // "GL_A GL_B" gives two words, null or blank text none.
    m_State.extensionWords.clear();
    std::istringstream words(value ? value : "");
    for (std::string word; words >> word;)
        m_State.extensionWords.push_back(word);
}

void GLScriptedDriver::SetInteger(GLenum name, GLint value)
{
    // Replaces whatever list was set for the name with a single value.
    m_State.integers[name] = {value};
}

void GLScriptedDriver::SetIntegers(GLenum name, std::vector<GLint> values)
{
    m_State.integers[name] = std::move(values);
}

void GLScriptedDriver::SetFloat(GLenum name, GLfloat value)
{
    m_State.floats[name] = value;
}
