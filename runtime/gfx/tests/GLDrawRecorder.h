// Test support: a copy of a GL table whose draw calls are recorded (mode and
// count) before they are forwarded, made active while it lives.
#pragma once

#include "runtime/gfx/gles/GLFunctions.h"

#include <vector>

// Copies a GL table, swaps its two draw entries for recording lambdas and keeps the copy active
// until destruction. The lambdas become plain function pointers and can capture nothing, so the
// list and the forwarding table are static and shared by all recorders.
struct GLDrawRecord
{
    GLenum mode;
    GLsizei count;
    bool indexed;
};

class GLDrawRecorder
{
public:
    explicit GLDrawRecorder(const GLFunctions& forwardTo) : m_Table(forwardTo), m_Previous(gGLFunctions)
    {
        // Filled before the copy goes active, because the lambdas forward through it. Clearing the
        // list drops an earlier recorder's draws, which otherwise stay readable after that
        // recorder is gone.
        Forward() = forwardTo;
        Draws().clear();
        m_Table.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
            Draws().push_back({mode, count, true});
            Forward().glDrawElements(mode, count, type, indices);
        };
        m_Table.glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
            Draws().push_back({mode, count, false});
            Forward().glDrawArrays(mode, first, count);
        };
        SetActiveGLFunctions(&m_Table);
    }
    ~GLDrawRecorder() { SetActiveGLFunctions(m_Previous); }
    GLDrawRecorder(const GLDrawRecorder&) = delete;
    GLDrawRecorder& operator=(const GLDrawRecorder&) = delete;

    static std::vector<GLDrawRecord>& Draws()
    {
        static std::vector<GLDrawRecord> draws;
        return draws;
    }

private:
    static GLFunctions& Forward()
    {
        static GLFunctions forward;
        return forward;
    }
    GLFunctions m_Table;
    GLFunctions* m_Previous;
};
