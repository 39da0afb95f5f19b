// Scene tests of the terrain data: the real texture, mesh, renderer and
// material classes beside TerrainData, a recording device for the texture
// uploads, and a listener component that notes every "OnTerrainChanged".
#pragma once

#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintwork/BuildShader.h"
#include "runtime/terrain/TerrainData.h"
#include "tools/writers/TerrainShaderText.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The messages a capture saw, one after the other (each ends its line).
inline std::string JoinedMessages(LogCapture& log)
{
    std::string joined;
    for (const std::string& message : log.Messages())
        joined += message;
    return joined;
}

class TerrainTest : public SceneTest
{
protected:
    struct Notice
    {
        int user;
        int flags;
    };

    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          return c.classID == kClassRenderer || c.classID == kClassMeshRenderer ||
                                                 c.classID == kClassMeshFilter;
                                      }),
                       standIns.end());
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_Renderer();
        RegisterClass_MeshRenderer();
        RegisterClass_MeshFilter();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_TerrainData();
    }
    void RegisterMoreHandlers() override
    {
        RegisterMessageHandler(
            kClassTestListener, kTerrainChanged,
            [](Object* receiver, int, MessageData& data) {
                Notices().push_back(Notice{ static_cast<Qorta::Component*>(receiver)->GetGameObject().GetInstanceID(),
                                            data.GetInt() });
                if (OnNotice())
                    OnNotice()(data.GetInt());
            },
            kMessageParameterInt);
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        Notices().clear();
        OnNotice() = nullptr;
        m_Device = QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        RegisterImageBlitter();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        m_Objects.clear();
        OnNotice() = nullptr;
        SceneTest::TearDown();
        SetCurrentGfxDevice(nullptr);
    }

    static std::vector<Notice>& Notices()
    {
        static std::vector<Notice> notices;
        return notices;
    }
    static std::function<void(int)>& OnNotice()
    {
        static std::function<void(int)> hook;
        return hook;
    }
    template<class T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    TerrainData* NewTerrain(int resolution = 33)
    {
        TerrainData* terrain = Keep(static_cast<TerrainData*>(
            Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault)));
        terrain->GetHeightmap().SetResolution(resolution);
        return terrain;
    }
    // A game object with a listener component, made a user of the terrain.
    Qorta::GameObject* NewUser(TerrainData& terrain, const char* name)
    {
        Qorta::GameObject* gameObject = NewObject(name);
        Add<TestListener>(gameObject, kClassTestListener);
        terrain.AddUser(gameObject);
        return gameObject;
    }
    // A readable RGBA texture whose level-0 pixels come from the function.
    Texture2D* NewTexture(int width, int height, const std::function<ColorRGBA32(int, int)>& pixel,
                          bool mipMaps = true)
    {
        Texture2D* texture = Keep(NewTexture2D(kMemTexture, kCreateObjectDefault));
        texture->ResetToDefaults();
        texture->ResetFormatAndSize(width, height, kTexFormatRGBA32, mipMaps ? kTexture2DMipMaps : 0, 1, 0);
        std::vector<ColorRGBA32> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(pixel(x, y));
        texture->SetPixels32(0, pixels.data(), (int)pixels.size());
        return texture;
    }

    RecordingGfxDevice* m_Device = nullptr;
    std::vector<Object*> m_Objects;
};

// A script mapper in its global slot for the shaders a test builds from
// text (passes without programs count as usable). The fixture registers the
// mapper's class among its stand-ins and calls Install / Remove around the
// test.
class TerrainShaderMapper
{
public:
    void Install()
    {
        GetGfxCaps().hasFixedFunction = 1;
        InstallShaderAssetBuildHooks();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetGlobalManagerSlot(kScriptMapperSlot, m_Mapper);
    }
    // Before the fixture's own tear-down.
    void RemoveMapper()
    {
        SetGlobalManagerSlot(kScriptMapperSlot, nullptr);
        DestroyObjectNoChecks(m_Mapper);
        m_Mapper = nullptr;
    }
    // After it: the shaders are gone by then.
    static void ShutDown()
    {
        ShutdownShaders();
        Tintwork::GetShaderBuildHooks() = Tintwork::ShaderBuildHooks();
        GetGfxCaps().ResetToDefaults();
    }
    Shader* NewShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->AssignScript(EngineString(text.c_str()));
        m_Mapper->AddShader(shader);
        return shader;
    }

private:
    ScriptMapper* m_Mapper = nullptr;
};

// Terrain tests over real shaders: a script mapper with a programless
// "Diffuse"; AddTerrainShaders adds the built-in terrain shaders without
// their programs (no GL device here).
class TerrainShaderTest : public TerrainTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        TerrainTest::AddStandIns(standIns);
        RegisterClass_ScriptMapper();
    }
    void SetUp() override
    {
        TerrainTest::SetUp();
        m_Shaders.Install();
        Keep(m_Shaders.NewShader("Shader \"Diffuse\" { SubShader { Pass { } } }"));
    }
    void TearDown() override
    {
        m_Shaders.RemoveMapper();
        TerrainTest::TearDown();
        TerrainShaderMapper::ShutDown();
    }
    // The first pass last: it names the other two.
    void AddTerrainShaders()
    {
        Keep(m_Shaders.NewShader(TerrainBaseMapShaderText(false)));
        Keep(m_Shaders.NewShader(TerrainAddPassShaderText(false)));
        Keep(m_Shaders.NewShader(TerrainFirstPassShaderText(false)));
    }
    TerrainShaderMapper m_Shaders;
};
