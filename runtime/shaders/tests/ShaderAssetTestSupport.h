// Test support for shader assets and materials: the shader build's test
// device plus an object registry with the asset classes, a script mapper in
// its global slot and a built-in error shader (magenta, one pass).
#pragma once

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tests/ShaderBuildTestSupport.h"

#include <string>
#include <vector>

inline const char kTestErrorShaderText[] =
    "Shader \"Hidden/InternalErrorShader\" { SubShader { Pass { Color (1, 0, 1, 1) } } }";

class ShaderAssetTest : public ShaderBuildTest
{
protected:
    void SetUp() override
    {
        ShaderBuildTest::SetUp();
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        // Searches by class need the derivation matrix, built from the class
        // callbacks. Other fixtures clear or replace the callback table, so
        // each test enters its own afresh (and clears them when it ends).
        CleanupAllClasses();
        RegisterClass_Shader();
        RegisterClass_ScriptMapper();
        RegisterMoreClasses();
        RegisterFixtureClasses();
        RegisterAllClasses();
        InstallShaderAssetBuildHooks();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetGlobalManagerSlot(kScriptMapperSlot, m_Mapper);

        m_ErrorShader = NewShader(kTestErrorShaderText, false);
        m_Shaders.pop_back(); // destroyed last, by itself
        gTestErrorShader = m_ErrorShader;
        GetShaderAssetHooks().findBuiltinShader = [](const char* fileName) -> Shader* {
            return std::string(fileName) == "Internal-ErrorShader.shader" ? gTestErrorShader : nullptr;
        };
        ASSERT_EQ(ErrorShaderInstance(), m_ErrorShader);
        ASSERT_NE(ErrorShaderForm(), nullptr);
    }

    void TearDown() override
    {
        DestroyObjects();
        SetGlobalManagerSlot(kScriptMapperSlot, nullptr);
        DestroyObjectNoChecks(m_Mapper);
        DestroyObjectNoChecks(m_ErrorShader);
        ShutdownShaders();
        ResetBuiltinShaders();
        GetShaderAssetHooks() = ShaderAssetHooks();
        Tintwork::SetGlobalMaximumShaderLOD(INT_MAX);
        CleanupAllClasses();
        Object::CleanupRegistry();
        ShaderBuildTest::TearDown();
    }

    // The callbacks of the classes that the material tests add.
    static void RegisterMoreClasses();
    // The callbacks of the classes a derived fixture adds besides those.
    virtual void RegisterFixtureClasses() {}
    virtual void DestroyObjects()
    {
        for (Shader* shader : m_Shaders)
            DestroyObjectNoChecks(shader);
        m_Shaders.clear();
    }

    // A shader made on the main thread from the text, listed in the script
    // mapper under the name it parsed.
    Shader* NewShader(const std::string& text, bool listed = true)
    {
        Shader* shader =
            static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->AssignScript(EngineString(text.c_str()));
        if (listed)
            m_Mapper->AddShader(shader);
        m_Shaders.push_back(shader);
        return shader;
    }

    // A shader as the loading thread leaves it: text read, parse pending.
    Shader* LoadedShader(const std::string& text, const std::string& name)
    {
        Shader* shader =
            static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptRaw(EngineString(text.c_str()));
        shader->AwakeOnLoadingThread();
        m_Mapper->AddShader(shader, name);
        m_Shaders.push_back(shader);
        return shader;
    }

    static inline Shader* gTestErrorShader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_ErrorShader = nullptr;
    std::vector<Shader*> m_Shaders;
};

// What a piece of work printed to the console and logged.
template<class Work>
std::string CapturedOutput(Work work)
{
    LogCapture capture;
    work();
    std::string text;
    for (const CapturedConsoleLine& line : capture.Lines())
        text += line.text;
    for (const std::string& message : capture.Messages())
        text += "LOG " + message + "\n";
    return text;
}
