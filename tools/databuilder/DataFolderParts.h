// What the data builder's files share: the local IDs of the stored objects,
// the scene tables, the script kit and the scene pieces WriteDataFolder puts
// together.
#pragma once

#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/physics/Joint.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/text/Font.h"
#include "tools/writers/UiKitShaderText.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace DataFolderParts
{
const int kPreloadDataLocalID = 1;
const char kSharedAssetsFileName[] = "sharedassets0.assets";
const char kDefaultResourcesFileName[] = "qorta default resources";

// Local IDs of the built-in table's shaders in the default resources.
const int64_t kErrorShaderLocalID = 17;
const int64_t kClearShaderLocalID = 68;
const int64_t kPrePassLightingShaderLocalID = 63;
const int64_t kPrePassCollectShadowsShaderLocalID = 64;
const int64_t kCombineDepthNormalsShaderLocalID = 65;

// The built-in table's light-volume meshes and the default spot cookie.
const int64_t kIcosphereMeshLocalID = 10211;
const int64_t kIcosahedronMeshLocalID = 10212;
const int64_t kPyramidMeshLocalID = 10213;

// The built-in table's meshes that GameObject.CreatePrimitive draws.
const int64_t kCubeMeshLocalID = 10202;
const int64_t kNewCylinderMeshLocalID = 10206;
const int64_t kNewSphereMeshLocalID = 10207;
const int64_t kNewCapsuleMeshLocalID = 10208;
const int64_t kNewPlaneMeshLocalID = 10209;
const int64_t kQuadMeshLocalID = 10210;
const int64_t kSoftSpotCookieLocalID = 10001;
const int64_t kSpritesDefaultShaderLocalID = 10753;
const int64_t kSpritesDefaultMaterialLocalID = 10754;

// The immediate-mode GUI's shaders: blend (clip), clipped text, the GUI elements' texture, blit.
const int64_t kGUITextureClipShaderLocalID = 9000;
const int64_t kGUITextureClipTextShaderLocalID = 9001;
const int64_t kGUITextureShaderLocalID = 9002;
const int64_t kGUITextureBlitShaderLocalID = 9003;

// The built-in font "Arial.ttf": DejaVu Sans's bytes under the name "Arial".
const int64_t kFontMaterialLocalID = 10100;
const int64_t kFontShaderLocalID = 10101;
const int64_t kBuiltinFontLocalID = 10102;
const int64_t kFontTextureLocalID = 10103;

// After the preload list and the save kit's objects.
const int64_t kDiffuseShaderLocalID = 1000;
const int64_t kDiffuseMaterialLocalID = 1001;
const int64_t kDemoTextureLocalID = 1002;
const int64_t kDemoSpriteLocalID = 1003;
const int64_t kDemoCubemapLocalID = 1004;
const int64_t kParticleShaderLocalID = 1005;
const int64_t kParticleTextureLocalID = 1006;
const int64_t kParticleMaterialLocalID = 1007;
const int64_t kSpriteMaterialLocalID = 1008;
const int64_t kSpriteShaderLocalID = 1009;
const int64_t kLineMaterialLocalID = 1010;
const int64_t kLineShaderLocalID = 1100;

// The UI kit's shaders, then the canvas's two, one local id each from here.
const int64_t kUiKitShaderFirstLocalID = 1200;

// The built-in table's "Internal-BlitCopy.shader".
const int64_t kBlitCopyShaderLocalID = 66;

// The built-in table's "Internal-Flare.shader" and "Internal-Halo.shader".
const int64_t kFlareShaderLocalID = 102;
const int64_t kHaloShaderLocalID = 105;
const char kStartupPrefabKey[] = "tolq_prefab";

// The scenes: the first lives in "mainData", the others in "level0" to "level2".
struct SceneObjects
{
    const char* fileName;
    const char* roots[3];
    const char* child; // parented to the first root, or null
};

// The scripts of the plug-in test scenes, one a scene in scene order.
const char* const kPluginTestScripts[] = {"PluginTestMenu",    "PluginTestScreen1", "PluginTestScreen2",
                                          "PluginTestScreen3", "PluginTestScreen4", "PluginTestScreen5"};

// The first frame's textures: a generated picture, a sprite on it and a cube
// map whose faces have colours of their own. Made with no device: they are
// only stored.
struct DemoTextures
{
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    Cubemap* cubemap = nullptr;
};

// levelView: the demo's "level0" gets its view (AddLevelView) from these.
struct LevelViewAssets
{
    std::vector<Object*>* assets = nullptr;
    Qorta::Material* material = nullptr;
};

// A script component's fields in the stored form the engine's script-field
// write pass gives them: texts as length, UTF-8 bytes and padding to four,
// 32-bit numbers as they are, a bool as one byte padded to four.
class ScriptFieldBytes
{
public:
    ScriptFieldBytes& Text(const std::string& text)
    {
        Int((int32_t)text.size());
        m_Bytes += text;
        Pad();
        return *this;
    }
    ScriptFieldBytes& Int(int32_t value) { return Raw(&value, sizeof(value)); }
    ScriptFieldBytes& Float(float value) { return Raw(&value, sizeof(value)); }
    // An object reference: the file (0 this one) and the object's local identifier.
    ScriptFieldBytes& Reference(int32_t fileID, int32_t pathID) { return Int(fileID).Int(pathID); }
    ScriptFieldBytes& Texts(const std::vector<std::string>& texts)
    {
        Int((int32_t)texts.size());
        for (const std::string& text : texts)
            Text(text);
        return *this;
    }
    ScriptFieldBytes& Ints(const std::vector<int32_t>& values)
    {
        Int((int32_t)values.size());
        for (int32_t value : values)
            Int(value);
        return *this;
    }
    ScriptFieldBytes& Floats(const std::vector<float>& values)
    {
        Int((int32_t)values.size());
        for (float value : values)
            Float(value);
        return *this;
    }
    ScriptFieldBytes& Vector(const Vector3f& v) { return Float(v.x).Float(v.y).Float(v.z); }
    ScriptFieldBytes& Bool(bool value)
    {
        m_Bytes += (char)(value ? 1 : 0);
        Pad();
        return *this;
    }
    const std::string& Bytes() const { return m_Bytes; }

private:
    ScriptFieldBytes& Raw(const void* value, size_t size)
    {
        m_Bytes.append(static_cast<const char*>(value), size);
        return *this;
    }
    void Pad()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes += '\0';
    }
    std::string m_Bytes;
};

// The terrain component is a behaviour running this built-in script: scenes
// refer to it in the default resources, and the player knows a terrain by it
// (lightmap offsets on additive loads).
const int64_t kTerrainScriptLocalID = 12000;

// The play field's scripts (a --game build), besides the save controller the
// start-up scene already lists.
const char* const kPlayFieldScripts[] = {"UIScreenRoot", "UICamera", "UIPanel", "UISpriteWidget", "UIPositionTween",
                                         "UISpriteAtlas", "CreaturesResponseController", "CreatureTapRelay",
                                         "GameDirector", "CreatureSpawnController", "StageCelebration",
                                         "CatchController", "UITextWidget", "UIAlphaTween", "UIScaleTween",
                                         "MarkerBehaviour", "ValueBar", "UILocalizedValue", "ProgressCounterLabel", "BonusGaugeButton", "AdNoticeOverlay",
                                         "MenuActionController", "MenuActionButton", "SettingsMenu", "SettingsButton",
                                         "MessagePopup", "MessagePopupButton", "StageInfoController", "PagerButton",
                                         "CrossPromoController", "PromoAppCard", "PromoBusyIndicator",
                                         "PromoCategoryButton", "PromoNavButton", "StoryController", "StoryTapRelay",
                                         "BonusModeController", "UIColorTween", "AudioController", "ClipLibrary",
                                         "GridLayout", "UISpriteFlipbook", "UITextureWidget"};

struct SaveObjects
{
    MonoManager* manager = nullptr;
    // TolqDefaults, TolqStartup, BrenwickOldDefaults[, LevelTour, DemoBoundMembers, DemoTriangle, DemoGlyphText,
    // DemoMeshQuad, DemoUiPanel, UIScreenRoot, DemoUiLabels, DemoUiButton, DemoUiScroll, DemoTouchCube, DemoCanvasQuads,
    // DemoGuiWindow, DemoPrimitiveSphere, DemoUiLists, DemoUiDrag, DemoWalker, DemoAnimatorDriver, DemoDebugOverlay,
    // DemoNavigation][, kGameStartupScripts]
    std::vector<MonoScript*> scripts;
    Qorta::GameObject* prefab = nullptr;
    Qorta::GameObject* legacy = nullptr;
    Qorta::GameObject* tour = nullptr;
    MonoBehaviour* tolqDefaults = nullptr;
    MonoBehaviour* legacyDefaults = nullptr;
    std::string tolqDefaultsFields;
    std::string legacyDefaultsFields;
    // The built-in text assets with their resource keys.
    std::vector<std::pair<std::string, TextAsset*>> texts;
    // The textures scripts load as resources, with their keys (the story's pictures).
    std::vector<std::pair<std::string, Texture2D*>> textures;
    // A game build's text table, which the variant record names (null otherwise).
    TextAsset* gameTexts = nullptr;
    // Instance ID and local ID in the shared assets of what the first scene refers to.
    std::vector<std::pair<int, int64_t>> sharedIDs;
};

// The play field's atlas: the texture of flat-coloured cells and the kit
// material that draws it, stored in the play field's own shared assets.
struct PlayFieldAtlas
{
    Texture2D* texture = nullptr;
    Qorta::Material* material = nullptr;
};

// DataFolderShaders.cpp
std::string ErrorShaderText();
std::string ClearShaderText();
std::string PrePassLightingShaderText();
std::string PrePassCollectShadowsShaderText();
std::string CombineDepthNormalsShaderText();
std::string DiffuseShaderText();
std::string VertexColorShaderText();
std::string SixSidedSkyShaderText();
std::string TextureTimesVertexColorShaderText(const char* name, const char* textureLabel);
std::string BlitCopyShaderText();
std::string UiKitBaseShaderText();
std::string UnlitTextureShaderText();
std::string TintedTextureShaderText();
Shader* NewShaderAsset(const std::string& text);
void StoreNamedShaderDependencies(const std::vector<std::pair<Shader*, std::string>>& named);

// DataFolderScripts.cpp
MonoBehaviour* AddScript(Qorta::GameObject& gameObject, MonoScript& script);
bool MakeSaveObjects(SaveObjects& save, const DataFolderOptions& options);
void AddWithFields(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject,
                   const std::vector<std::pair<const Object*, const std::string*>>& scriptFields);
void AddWithScriptFields(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject,
                         const SaveObjects& save);
MonoScript* ScriptNamed(const SaveObjects& save, const char* name);

// DataFolderScene.cpp
bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error);
GameManager* NewManager(int slot);
void ConfigureManager(int slot, GameManager& manager, const DataFolderOptions& options);
void WriteGameObject(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject);
LightmapSettings* NewDemoLightmapSettings(Texture2D* lightmap);
RenderSettings* NewDemoRenderSettings(SerializedFileWriter& writer, int64_t& localID, std::vector<Object*>& managers);
void AddSceneObjects(SerializedFileWriter& writer, int64_t& localID, const SceneObjects& scene,
                     std::vector<Qorta::GameObject*>& roots, AudioClip* tone, AudioClip* chime, int cameraRenderingPath,
                     const std::vector<MonoScript*>& cameraScripts, int lightShadowType,
                     const LevelViewAssets& levelView = {});
void AddGameObject(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   const SaveObjects& save, const char* name, const char* script, const std::string& fields);

// DataFolderAssets.cpp
DemoTextures MakeDemoTextures();
Texture2D* MakeSoftSpotCookie();
AudioClip* NewToneClip();
AudioClip* NewChimeClip();
void AddSceneChime(std::vector<Qorta::GameObject*>& objects, AudioClip* chime);
void AddSceneSound(const std::vector<Qorta::GameObject*>& objects, AudioClip* tone);

// DataFolderResources.cpp
void AddBuiltinGUISkin(SerializedFileWriter& resources, std::vector<Object*>& managers);
void AddBuiltinAuthorizationPromptScript(SerializedFileWriter& resources, std::vector<Object*>& managers);
void AddBuiltinTerrainScript(SerializedFileWriter& resources, std::vector<Object*>& managers);

// DemoTitleScene.cpp
void AddDemoFountain(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Qorta::Material* material);
void AddDemoPendulum(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Sprite* sprite, Qorta::Material* spriteMaterial);
void AddDemoCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material);
void AddDemoDoor(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material);
void AddDemoLitWall(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, Qorta::Material* material, int shadowType);
void AddDemoHaloLight(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets);
void AddDemoCubeView(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets);
void AddDemoTurningCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        std::vector<Object*>& assets, Qorta::Material* material);
void AddDemoMeshQuad(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets, MonoScript* script);
void AddDemoCanvas(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots, MonoScript* script);
void AddDemoTouchCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets, MonoScript* script);
void AddDemoSensorObjects(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                          std::vector<Object*>& assets, MonoScript* webCamScript, MonoScript* gyroScript);
void AddDemoProceduralQuad(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                           std::vector<Object*>& assets, MonoScript* script);
void AddDemoPrimitiveSphere(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                            std::vector<Object*>& assets, Qorta::Material* material, MonoScript* script);
void AddDemoBatches(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, Qorta::Material* material, Sprite* sprite,
                    Qorta::Material* spriteMaterial);
void AddDemoBentStrip(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets, Qorta::Material* material, MonoScript* driver);
void AddDemoTextAndLine(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        Font* font, Qorta::Material* fontMaterial, Qorta::Material* lineMaterial, MonoScript* boundMembers);

// DemoTitleScene.cpp: the particle collision probe (DataFolderParticleCollisionProbe), where its scripts were made.
void AddDemoParticleCollisionProbe(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                                   const SaveObjects& save);

// DemoTitleSceneUi.cpp
void AddDemoMouseTarget(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        const SaveObjects& save);
void AddDemoGUIElements(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        std::vector<Object*>& assets);
void AddDemoGuiWindow(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      const SaveObjects& save);
void AddDemoDebugOverlay(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         const SaveObjects& save);
void AddDemoUiPanel(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, const SaveObjects& save, Shader* kitShader);

// DemoGameScene.cpp
void AddDemoFirework(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Qorta::Material* material);
void AddDemoLegacyPuff(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       Qorta::Material* material);
void AddDemoWalker(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   std::vector<Object*>& assets, Qorta::Material* material, MonoScript* script);
void AddDemoFlag(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material);
void AddDemoNavigation(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       std::vector<Object*>& assets, Qorta::Material* material, int sharedFile, MonoScript* script);
void AddDemoMaskedPanel(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        const SaveObjects& save);
void AddDemoUiImages(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets, const SaveObjects& save);
void AddDemoUiControls(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       std::vector<Object*>& assets, const SaveObjects& save);
void AddDemoUiDrag(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   const SaveObjects& save);

// PluginTestScenes.cpp
void AddPluginTestScreen(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         MonoScript* script);
void AddPersistenceScene(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         MonoScript* script);

// GameStartupScene.cpp
void AddGameStartup(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    const SaveObjects& save, const DataFolderOptions& options, int fontFile, int sharedFile);

// GamePlayFieldScene.cpp
PlayFieldAtlas MakePlayFieldAtlas(Shader* kitShader);
std::vector<AudioClip*> MakePlayFieldClips();
void AddPlayField(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                  const SaveObjects& save, const DataFolderOptions::PlayFieldOptions& options, int materialFile,
                  int32_t atlasMaterial, int fontFile, int32_t firstClip, int clipCount);

// DemoTerrainScene.cpp
void AddDemoTerrainScene(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         std::vector<Object*>& assets, const std::vector<std::pair<Shader*, std::string>>& sharedShaders,
                         MonoScript& script);
} // namespace DataFolderParts
