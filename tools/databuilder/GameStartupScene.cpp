// The game's start-up scene: its prefab, managers and ad kits' objects.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/MonoScript.h"
#include "tools/writers/UiKitShaderText.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace DataFolderParts;

namespace
{
// One ad kind's timers and flags as the ad controller starts them.
ScriptFieldBytes& AdKindStateFields(ScriptFieldBytes& bytes)
{
    // fetchInterval, fetchDelay, fetchTimeout, autoFetch, nextFetchTime,
    // timeoutEnabled, fetchDeadline, onScreen, showRequested, fetchPending, showWhenReady.
    return bytes.Float(180.0f).Float(0.0f).Float(60.0f).Bool(false).Float(0.0f).Bool(false).Float(0.0f).Bool(false)
        .Bool(false).Bool(false).Bool(false);
}
} // namespace

namespace DataFolderParts
{
// The game's start-up scene (DataFolderGameStartup), in wake-up order: the
// configuration and the variants before the language selection that reads
// them, the fonts after it, the loader last. fontFile is the default
// resources' file in this scene (0: no built-in font).
void AddGameStartup(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    const SaveObjects& save, const DataFolderOptions& options, int fontFile, int sharedFile)
{
    using G = DataFolderGameStartup;
    // AppConfigHolder: activeConfigName, pageUrl (the configuration's web
    // page), configs (none: the built-in text asset serves), configList, debugOnly.
    AddGameObject(writer, localID, roots, save, "Configuration", "AppConfigHolder",
                  ScriptFieldBytes().Text(options.appConfig.name).Text(options.appConfig.webPageUrl).Int(0).Int(0).Bool(false).Bytes());
    // VariantSettingsTable: one variant (identifier, sceneName, creaturePrefix,
    // altCreaturePrefix, defaultLanguage, canRoam, artFacesRight, textTable:
    // the game's texts among the first scene's shared assets).
    int32_t textsID = 0;
    for (const std::pair<int, int64_t>& stored : save.sharedIDs)
        if (save.gameTexts != nullptr && stored.first == save.gameTexts->GetInstanceID())
            textsID = (int32_t)stored.second;
    AddGameObject(writer, localID, roots, save, "Variants", "VariantSettingsTable",
                  ScriptFieldBytes()
                      .Int(1)
                      .Text(options.appConfig.identifier)
                      .Text(G::kPlayScene)
                      .Text(G::kCreaturePrefix)
                      .Text("")
                      .Text("")
                      .Bool(options.playField.canRoam)
                      .Int(0)
                      .Reference(textsID != 0 ? sharedFile : 0, textsID)
                      .Bytes());
    // LanguageController: debugLanguage, language, useDebugLanguage.
    AddGameObject(writer, localID, roots, save, "Language", "LanguageController",
                  ScriptFieldBytes().Text("").Text(G::kFontLanguages[0]).Bool(false).Bytes());

    // Two kit fonts over the built-in font, regular and bold: fontMaterial,
    // glyphSet (spriteName, glyphs, size, baseline, textureWidth,
    // textureHeight), spriteAtlas, replacementFont, symbols, engineFont,
    // storedUvRect, defaultSize, engineFontStyle.
    MonoScript* fontScript = ScriptNamed(save, "UIFontAsset");
    MonoScript* tableScript = ScriptNamed(save, "LanguageFontTable");
    if (fontScript == nullptr || tableScript == nullptr)
        return;
    Qorta::GameObject* fonts = NewGameObjectWithComponents("Language Fonts", "Transform", nullptr);
    roots.push_back(fonts);
    std::vector<std::string> fontFields;
    std::vector<std::pair<const Object*, const std::string*>> listed;
    for (int style : {0, 1})
        fontFields.push_back(ScriptFieldBytes()
                                 .Reference(0, 0)
                                 .Text("")
                                 .Int(0)
                                 .Int(16)
                                 .Int(0)
                                 .Int(0)
                                 .Int(0)
                                 .Reference(0, 0)
                                 .Reference(0, 0)
                                 .Int(0)
                                 .Reference(fontFile, fontFile != 0 ? (int32_t)kBuiltinFontLocalID : 0)
                                 .Float(0.0f)
                                 .Float(0.0f)
                                 .Float(1.0f)
                                 .Float(1.0f)
                                 .Int(16)
                                 .Int(style)
                                 .Bytes());
    for (const std::string& fields : fontFields)
        listed.emplace_back(AddScript(*fonts, *fontScript), &fields);
    // The fonts' local IDs follow the game object's and its transform's.
    const int64_t latinID = localID + 3, cyrillicID = localID + 4;
    AddWithFields(writer, localID, *fonts, listed);
    // LanguageFontTable: fonts (language, font), currentFont.
    const std::string tableFields = ScriptFieldBytes()
                                        .Int(2)
                                        .Text(G::kFontLanguages[0])
                                        .Reference(0, (int32_t)latinID)
                                        .Text(G::kFontLanguages[1])
                                        .Reference(0, (int32_t)cyrillicID)
                                        .Reference(0, 0)
                                        .Bytes();
    AddGameObject(writer, localID, roots, save, "Fonts", "LanguageFontTable", tableFields);

    // The long-lived controllers: the data check has no stored fields; the ad
    // controller's networks and weights come from the game data; the save
    // controller's record (ratedVersions, stage, points, bonusPoints) and file.
    AddGameObject(writer, localID, roots, save, "Remote Data", "RemoteDataController", "");
    ScriptFieldBytes ads;
    ads.Int(0).Int(0);
    AdKindStateFields(ads).Int(0).Float(10.0f);
    AdKindStateFields(ads);
    AdKindStateFields(ads);
    AddGameObject(writer, localID, roots, save, "Ads", "AdController", ads.Bytes());
    AddGameObject(writer, localID, roots, save, "Saves", "SaveDataController",
                  ScriptFieldBytes().Int(0).Int(1).Int(0).Int(0).Text("playerdata.txt").Bytes());
    AddGameObject(writer, localID, roots, save, "Startup Loader", "StartupLoader", "");
}
} // namespace DataFolderParts
