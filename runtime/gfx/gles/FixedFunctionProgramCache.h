// The fixed-function shader and program caches of one OpenGL ES device:
// compiled vertex shaders, compiled fragment shaders and linked programs, each
// keyed by only the FixedFunctionKey members its object depends on, so states
// that differ on one side share the other side's shader.
#pragma once

#include "runtime/gfx/gles/FixedFunctionKey.h"
#include "runtime/gfx/gles/SameBytes.h"

#include <cstddef>
#include <cstdint>
#include <map>

class FixedFunctionProgramGLES;

// Strict orderings over the members each cached object reads (signed where
// the member is); units are compared only below the key's unitCount.
struct FixedFunctionProgramOrder
{
    bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const;
};
struct FixedFunctionVertexOrder // alphaFunc is left out
{
    bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const;
};
struct FixedFunctionFragmentOrder // lighting, texture matrices and flags are left out
{
    bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const;
};

class FixedFunctionProgramCache
{
public:
    // glslVersion: 200 for OpenGL ES 2.0, 300 for 3.0.
    explicit FixedFunctionProgramCache(int glslVersion) : m_GlslVersion(glslVersion) {}
    // Clears through GL: destroy it while its context is current.
    ~FixedFunctionProgramCache() { Clear(); }
    FixedFunctionProgramCache(const FixedFunctionProgramCache&) = delete;
    FixedFunctionProgramCache& operator=(const FixedFunctionProgramCache&) = delete;

    // The program for the key, generating, compiling and linking what is not
    // cached yet. Consecutive draws mostly ask for the same key: the last key
    // asked for and its program are kept beside the maps. A shader that fails to compile is kept (and its failure
    // logged), so the program's link fails and its GL program is 0; the
    // caller makes it current and applies its parameters.
    FixedFunctionProgramGLES& GetProgram(const FixedFunctionKey& key)
    {
        if (m_LastProgram != nullptr && SameBytes<sizeof(FixedFunctionKey)>(&m_LastKey, &key))
            return *m_LastProgram;
        return FindOrMakeProgram(key);
    }

    // Deletes every shader and program (after a lost context the names are
    // stale, and GL ignores them); the next lookup compiles anew.
    void Clear();
    // After a lost context: empties the caches without a GL call (the names
    // died with the context, and a new context may already use them again).
    void ForgetAll();

    size_t GetProgramCount() const { return m_Programs.size(); }
    // Moves on whenever any cache deletes its programs (Clear, ForgetAll):
    // a program remembered under an older generation may be gone.
    static uint32_t Generation() { return s_Generation; }
    size_t GetVertexShaderCount() const { return m_VertexShaders.size(); }
    size_t GetFragmentShaderCount() const { return m_FragmentShaders.size(); }

private:
    void ForgetLast() { m_LastProgram = nullptr; }
    FixedFunctionProgramGLES& FindOrMakeProgram(const FixedFunctionKey& key);

    static uint32_t s_Generation;
    int m_GlslVersion;
    // Compared byte for byte: keys are built from a full memset, so equal
    // bytes mean an equal key (unequal bytes only cost a map lookup).
    FixedFunctionKey m_LastKey{};
    FixedFunctionProgramGLES* m_LastProgram = nullptr;
    std::map<FixedFunctionKey, FixedFunctionProgramGLES*, FixedFunctionProgramOrder> m_Programs;
    std::map<FixedFunctionKey, uint32_t, FixedFunctionVertexOrder> m_VertexShaders;
    std::map<FixedFunctionKey, uint32_t, FixedFunctionFragmentOrder> m_FragmentShaders;
};

// The process-wide caches of the OpenGL ES 2.0 and 3.0 devices. They are
// never destroyed at exit (the context is gone by then): the devices clear
// them at destruction and after a lost context.
FixedFunctionProgramCache& GetFixedFunctionProgramCacheGLES20();
FixedFunctionProgramCache& GetFixedFunctionProgramCacheGLES30();
