// A GL table with no driver behind it: queries are answered from values the
// test sets (strings, integers, framebuffer completeness), object names come
// from a counter, and every other call does nothing. One driver at a time: it
// becomes the active table and puts the previous one back when it goes.
#pragma once

#include "runtime/gfx/gles/GLFunctions.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GLScriptedDriver
{
public:
    GLScriptedDriver();
    ~GLScriptedDriver();
    GLScriptedDriver(const GLScriptedDriver&) = delete;
    GLScriptedDriver& operator=(const GLScriptedDriver&) = delete;

    // Null makes glGetString answer null for that name. GL_EXTENSIONS also
    // feeds glGetStringi and GL_NUM_EXTENSIONS.
    void SetString(GLenum name, const char* value);
    // Unset integers read as 0.
    void SetInteger(GLenum name, GLint value);
    void SetIntegers(GLenum name, std::vector<GLint> values);
    void SetFloat(GLenum name, GLfloat value);
    // Decides glCheckFramebufferStatus from the texture image last given to
    // glTexImage2D (internal format, format, type) and the renderbuffer
    // format last given to glRenderbufferStorage (0 when none); unset, every
    // framebuffer is complete.
    using CompletenessRule = std::function<bool(GLint internalFormat, GLenum format, GLenum type, GLenum renderbufferFormat)>;
    void SetFramebufferCompleteness(CompletenessRule rule) { m_Completeness = std::move(rule); }

    const GLFunctions& GetTable() const { return m_Table; }

    // What the fake functions read and write.
    struct State
    {
        std::map<GLenum, std::optional<std::string>> strings;
        std::vector<std::string> extensionWords;
        std::map<GLenum, std::vector<GLint>> integers;
        std::map<GLenum, GLfloat> floats;
        GLint lastInternalFormat = 0;
        GLenum lastFormat = 0;
        GLenum lastType = 0;
        GLenum lastRenderbufferFormat = 0;
        GLuint nextName = 1;
    };

private:
    GLFunctions m_Table;
    GLFunctions* m_Previous;
    State m_State;
    CompletenessRule m_Completeness;

    friend struct GLScriptedDriverAccess;
};
