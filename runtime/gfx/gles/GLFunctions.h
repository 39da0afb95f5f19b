// The one table of core OpenGL ES entry points that every GL call of the back
// end goes through. It is filled when a device is created; tests put in a
// counting proxy or a scripted driver instead (GLCountingProxy.h,
// GLScriptedDriver.h).
#pragma once

#ifndef GL_GLES_PROTOTYPES
// This has to stand before the include below, because gl3.h reads the macro to decide whether it
// declares the functions themselves. With 0 the header still supplies the PFNGL...PROC pointer
// types that the list uses, but a bare glClear(mask) has no declaration and does not compile, so a
// call that bypasses the table shows up at build time. If a source file includes gl3.h before this
// header, the include guard has already settled the matter and the define comes too late.
#define GL_GLES_PROTOTYPES 0 // calls go through the table, never straight to the library
#endif
#include <GLES3/gl3.h>

// Every core function the back end calls: (prototype type, name).
#define QORTA_GL_FUNCTIONS(X)                                                 \
    X(PFNGLGETSTRINGPROC, glGetString)                                        \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                      \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                    \
    X(PFNGLGETFLOATVPROC, glGetFloatv)                                        \
    X(PFNGLGETERRORPROC, glGetError)                                          \
    X(PFNGLGETSHADERPRECISIONFORMATPROC, glGetShaderPrecisionFormat)          \
    X(PFNGLGETINTERNALFORMATIVPROC, glGetInternalformativ)                    \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                      \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                      \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                      \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                      \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                      \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv)                                      \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv)                                      \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv)                                      \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                          \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                      \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                  \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                  \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                    \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                          \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                  \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                  \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                      \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                    \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                        \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                      \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                      \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                      \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                      \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                              \
    X(PFNGLBINDBUFFERRANGEPROC, glBindBufferRange)                            \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                    \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                              \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                    \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                      \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                    \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                      \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                            \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                  \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)            \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)              \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                          \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                    \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                          \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                    \
    X(PFNGLVIEWPORTPROC, glViewport)                                          \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                      \
    X(PFNGLCLEARPROC, glClear)                                                \
    X(PFNGLENABLEPROC, glEnable)                                              \
    X(PFNGLDISABLEPROC, glDisable)                                            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                    \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)            \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)          \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                      \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                  \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                      \
    X(PFNGLFLUSHPROC, glFlush)                                                \
    X(PFNGLFINISHPROC, glFinish)                                              \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                        \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                          \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                          \
    X(PFNGLGETACTIVEATTRIBPROC, glGetActiveAttrib)                            \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                        \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                        \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)                \
    X(PFNGLCOLORMASKPROC, glColorMask)                                        \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                        \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                        \
    X(PFNGLCULLFACEPROC, glCullFace)                                          \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                        \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                                \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc)                                    \
    X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)                    \
    X(PFNGLSTENCILOPPROC, glStencilOp)                                        \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                        \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                                    \
    X(PFNGLCLEARDEPTHFPROC, glClearDepthf)                                    \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                                  \
    X(PFNGLSCISSORPROC, glScissor)                                            \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                  \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D)            \
    X(PFNGLCOPYTEXIMAGE2DPROC, glCopyTexImage2D)                              \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, glCopyTexSubImage2D)                        \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                              \
    X(PFNGLTEXPARAMETERFPROC, glTexParameterf)                                \
    X(PFNGLISTEXTUREPROC, glIsTexture)                                        \
    X(PFNGLGETRENDERBUFFERPARAMETERIVPROC, glGetRenderbufferParameteriv)      \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv)    \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D)                                      \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                              \
    X(PFNGLFLUSHMAPPEDBUFFERRANGEPROC, glFlushMappedBufferRange)              \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                    \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                    \
    X(PFNGLINVALIDATEFRAMEBUFFERPROC, glInvalidateFramebuffer)               \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                           \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                      \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                            \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                      \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)                  \
    X(PFNGLTRANSFORMFEEDBACKVARYINGSPROC, glTransformFeedbackVaryings)        \
    X(PFNGLGENTRANSFORMFEEDBACKSPROC, glGenTransformFeedbacks)                \
    X(PFNGLDELETETRANSFORMFEEDBACKSPROC, glDeleteTransformFeedbacks)          \
    X(PFNGLBINDTRANSFORMFEEDBACKPROC, glBindTransformFeedback)                \
    X(PFNGLBEGINTRANSFORMFEEDBACKPROC, glBeginTransformFeedback)              \
    X(PFNGLENDTRANSFORMFEEDBACKPROC, glEndTransformFeedback)                  \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)                  \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)

// One pointer for each line of the list, named exactly as the GL function. The table, the index
// enum, the name array, the loader and the scripted driver's no-op entries are all expanded from
// that list, so a new function needs one new X line and nothing else to be known to all of them.
// The members have no initialisers: a table with automatic storage holds indeterminate pointers
// until LoadGLFunctions or a test has written every entry.
struct GLFunctions
{
// X(PFNGLCLEARPROC, glClear) becomes the member "PFNGLCLEARPROC glClear;". The type comes from
// gl3.h, so calls through the table get the same argument checking as direct ones. The type and
// name on a list line must belong together, because the loader casts the looked-up address to
// whatever type stands there, and a mismatched pair would be called with the wrong signature.
#define QORTA_GL_MEMBER(type, name) type name;
    // The list takes a macro as its argument and applies it to each pair, so every user defines a
    // small macro, expands the list and undefines the macro again. The undefine matters in a
    // header, as the helper name would otherwise reach every file that includes it. Members come
    // out in list order, the same order as the index enum below.
    QORTA_GL_FUNCTIONS(QORTA_GL_MEMBER)
#undef QORTA_GL_MEMBER
};

// Index of each function in the table, for per-function counts.
enum GLFunctionIndex
{
// Pastes the function name onto a prefix: glGetString becomes kGLFunction_glGetString with value
// 0, glGetStringi gets 1 and glGetIntegerv gets 2. The prefix also keeps the enumerators from
// clashing with the GL names themselves.
#define QORTA_GL_INDEX(type, name) kGLFunction_##name,
    // The values are list positions, so a function inserted in the middle shifts all later ones;
    // they hold within one build and should not be stored outside it. kGLFunctionCount takes its
    // value from the entries before it and therefore has to stay last: with three functions they
    // would be 0, 1 and 2, and the count 3. The bounds check in GetGLFunctionName relies on that.
    QORTA_GL_FUNCTIONS(QORTA_GL_INDEX)
#undef QORTA_GL_INDEX
    kGLFunctionCount
};

// Gives the plain GL name for an index of the enum above: 0 gives "glGetString", while -1 and
// kGLFunctionCount give null, so a caller that prints the result has to handle null for indices
// out of range. The text is a string literal that lives as long as the program and must not be
// freed.
const char* GetGLFunctionName(int index);

// The table calls go through; null before a device (or a test) installs one.
extern GLFunctions* gGLFunctions;
// Dereferences the pointer without a check, so SetActiveGLFunctions must have installed a table
// before the first call. The global is read anew each time, which is how a table swapped in by a
// test takes effect from the next GL() call on; a reference kept across such a swap still leads to
// the old table. The table is not const, so single entries can be replaced in place. A filled
// entry does not prove that the driver has the function, since the lookup may answer non-null for
// names it lacks.
inline GLFunctions& GL() { return *gGLFunctions; }

// Looks every function up with LookupGLEntryPoint.
void LoadGLFunctions(GLFunctions& table);
// The table stays owned by the caller; null removes it.
void SetActiveGLFunctions(GLFunctions* table);
