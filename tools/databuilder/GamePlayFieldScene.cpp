// The game's play field scene: its atlas, clips and screens.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/render/Camera.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "tools/writers/UiKitShaderText.h"
#include "tools/writers/SerializedFileWriter.h"
#include "tools/writers/WavWriter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace DataFolderParts;

namespace DataFolderParts
{
PlayFieldAtlas MakePlayFieldAtlas(Shader* kitShader)
{
    using F = DataFolderPlayField;
    PlayFieldAtlas atlas;
    if (kitShader == nullptr)
        return atlas;
    atlas.texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    atlas.material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (atlas.texture == nullptr || atlas.material == nullptr)
        return atlas;
    atlas.texture->SetObjectName("Creature Atlas");
    atlas.texture->ResetFormatAndSize(F::kAtlasWidth, F::kAtlasHeight, kTexFormatRGBA32, 0, 1, 0);
    atlas.texture->SetFilterMode(TextureSettings::kFilterNearest);
    atlas.texture->SetWrapMode(TextureSettings::kWrapClamp);
    // Cells by look, state and frame (CellSprite), row by row from the top;
    // the texture's first row is its bottom. The screens' sprites follow below.
    using S = DataFolderPlayFieldScreens;
    const int screenSprites = (int)S::SpriteNames().size();
    if (uint8_t* texels = atlas.texture->GetRawImageData())
        for (int j = 0; j < F::kAtlasHeight; ++j)
            for (int i = 0; i < F::kAtlasWidth; ++i)
            {
                const int fromTop = F::kAtlasHeight - 1 - j;
                uint8_t* t = texels + ((size_t)j * F::kAtlasWidth + i) * 4;
                t[0] = t[1] = t[2] = t[3] = 0;
                if (fromTop < F::kCreatureRows * F::kCell)
                {
                    const int cell = (fromTop / F::kCell) * F::kCellsPerRow + i / F::kCell;
                    if (cell < F::kCreatureCells)
                    {
                        int look, state, frame;
                        F::CellSprite(cell, look, state, frame);
                        F::FrameColour(look, state, frame, t);
                    }
                    continue;
                }
                const int y = fromTop - F::kCreatureRows * F::kCell;
                const int cell = (y / S::kSpriteCell) * S::kSpriteCellsPerRow + i / S::kSpriteCell;
                if (i >= S::kSpriteCell * S::kSpriteCellsPerRow || cell >= screenSprites)
                    continue;
                const int u = i % S::kSpriteCell, v = y % S::kSpriteCell;
                const bool edge = std::min(std::min(u, v), std::min(S::kSpriteCell - 1 - u, S::kSpriteCell - 1 - v)) < S::kOutline;
                if (edge)
                    S::OutlineColour(t);
                else
                    S::SpriteColour(cell, t);
            }
    atlas.material->SetObjectName("Creature Atlas");
    atlas.material->SetShader(kitShader);
    atlas.material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(atlas.texture);
    return atlas;
}

// The play field's clips (DataFolderPlayFieldSounds), in table order; none
// without the audio classes.
std::vector<AudioClip*> MakePlayFieldClips()
{
    using Sounds = DataFolderPlayFieldSounds;
    std::vector<AudioClip*> clips;
    if (Object::FindClassRecord(kClassAudioClip) == nullptr || Object::FindClassRecord(kClassAudioListener) == nullptr)
        return clips;
    for (const Sounds::Clip& entry : Sounds::kClips)
    {
        const std::string wav = BuildWavFile(Sounds::Samples(entry), 1, Sounds::kSampleRate, WavSampleFormat::kPcm16);
        AudioClip* clip =
            static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetObjectName(entry.name);
        clip->SetStoredForm(0, kAudioTypeWAV, false, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
        clips.push_back(clip);
    }
    return clips;
}
} // namespace DataFolderParts

namespace
{
// Local IDs in the order AddWithFields hands them out: each game object,
// then its components.
void PlanLocalIDs(const std::vector<Qorta::GameObject*>& order, int64_t localID, std::map<const Object*, int32_t>& ids)
{
    for (Qorta::GameObject* gameObject : order)
    {
        ids[gameObject] = (int32_t)++localID;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            ids[gameObject->ComponentAtIndex(i)] = (int32_t)++localID;
    }
}

ScriptFieldBytes& ColourFields(ScriptFieldBytes& bytes, const ColorRGBAf& c) { return bytes.Float(c.r).Float(c.g).Float(c.b).Float(c.a); }

// What the play field's scripts share while it is built: objects are made
// first, then their fields are written once every local ID is planned.
struct FieldBuild
{
    std::function<Qorta::GameObject*(const char*, Qorta::GameObject*)> make;
    std::function<MonoBehaviour*(Qorta::GameObject*, const char*)> script;
    std::function<int32_t(const Object*)> ref;
    std::vector<std::pair<MonoBehaviour*, std::string>>* fields;
    std::vector<std::function<void()>> deferred;
    // The field's atlas, which the screens' sprites draw from.
    MonoBehaviour* atlas = nullptr;
    void Fields(MonoBehaviour* behaviour, std::function<std::string()> bytes)
    {
        deferred.push_back([this, behaviour, bytes] { fields->emplace_back(behaviour, bytes()); });
    }
};

// A kit rect's stored fields: the left, right, bottom and top anchors (each
// its target, none here, fraction and offset) and refreshMode (every frame).
ScriptFieldBytes& RectFields(ScriptFieldBytes& bytes)
{
    for (float fraction : {0.0f, 1.0f, 0.0f, 1.0f})
        bytes.Reference(0, 0).Float(fraction).Int(0);
    return bytes.Int(1);
}

// A widget's stored fields: the rect's, then colour (white by default),
// pivot (centre), width and height (100 by default), depth,
// colliderFollowsSize, cullWhenOffView, aspectLock, widthPerHeight, autoFill
// and drawnPart (all of it).
ScriptFieldBytes& WidgetFields(ScriptFieldBytes& bytes, bool colliderFollowsSize, int depth = 0, int width = 100,
                               int height = 100, const ColorRGBAf& colour = ColorRGBAf(1, 1, 1, 1))
{
    ColourFields(RectFields(bytes), colour).Int(4).Int(width).Int(height).Int(depth);
    return bytes.Bool(colliderFollowsSize).Bool(false).Int(0).Float(1.0f).Bool(true)
        .Float(0.0f).Float(0.0f).Float(1.0f).Float(1.0f);
}

// UISpriteWidget: the widget's fields, layout (one quad), revealMode
// (full turn), revealAmount, revealReversed, mirror, the five region modes
// (stretch), atlas and sprite name (none: the owner picks them),
// legacyCentreFill.
std::string SpriteWidgetFields(bool colliderFollowsSize, const ColorRGBAf& colour = ColorRGBAf(1, 1, 1, 1))
{
    ScriptFieldBytes sprite;
    WidgetFields(sprite, colliderFollowsSize, 0, 100, 100, colour).Int(0).Int(4).Float(1.0f).Bool(false).Int(0);
    sprite.Int(1).Int(1).Int(1).Int(1).Int(1).Reference(0, 0).Text("").Bool(true);
    return sprite.Bytes();
}

// UITextureWidget: the widget's fields, the textured widget's (one quad,
// full turn, amount 1, not reversed, no mirror, the five region modes
// stretched), assignedTexture, assignedMaterial, assignedShader (none: the
// game gives it its picture or icon), sourceRect (the whole texture),
// borderWidths (none).
std::string TextureWidgetFields(int width, int height, int depth)
{
    ScriptFieldBytes widget;
    WidgetFields(widget, false, depth, width, height).Int(0).Int(4).Float(1.0f).Bool(false).Int(0);
    widget.Int(1).Int(1).Int(1).Int(1).Int(1).Reference(0, 0).Reference(0, 0).Reference(0, 0);
    widget.Float(0.0f).Float(0.0f).Float(1.0f).Float(1.0f).Float(0.0f).Float(0.0f).Float(0.0f).Float(0.0f);
    return widget.Bytes();
}

// A screen widget's sprite in the atlas (its local ID in this scene), at its
// size, depth and alpha.
std::string SpriteWidgetFields(const DataFolderPlayFieldScreens::Widget& widget, int32_t atlas)
{
    ScriptFieldBytes sprite;
    WidgetFields(sprite, false, widget.depth, int(widget.width), int(widget.height), ColorRGBAf(1, 1, 1, widget.alpha))
        .Int(0).Int(4).Float(1.0f).Bool(false).Int(0);
    sprite.Int(1).Int(1).Int(1).Int(1).Int(1).Reference(0, atlas).Text(widget.sprite).Bool(true);
    return sprite.Bytes();
}

// UITextWidget in the built-in font: the widget's fields, mDynamicFont,
// mFontAsset, mSourceText, materialOverride, sharpScaling, mRequestedSize,
// mGlyphStyle, mHorizontalAlign, mParseMarkup, mLineLimit, mEffectKind,
// mEffectTint, mSymbolMode, mEffectOffset, mOverflowMode (2: grows with its
// text), the gradient (off, upper, lower), mLetterGap, mLineGap, the legacy
// fields (not used).
std::string TextWidgetFields(int fontFile, const std::string& text, int size, int depth = 0)
{
    ScriptFieldBytes label;
    WidgetFields(label, false, depth)
        .Reference(fontFile, fontFile != 0 ? (int32_t)kBuiltinFontLocalID : 0)
        .Reference(0, 0)
        .Text(text)
        .Reference(0, 0)
        .Int(1)
        .Int(size)
        .Int(0)
        .Int(0)
        .Bool(true)
        .Int(0)
        .Int(0);
    ColourFields(label, ColorRGBAf(0, 0, 0, 1)).Int(1).Float(1.0f).Float(1.0f).Int(2).Bool(false);
    ColourFields(label, ColorRGBAf(1, 1, 1, 1));
    ColourFields(label, ColorRGBAf(0.7f, 0.7f, 0.7f, 1)).Int(0).Int(0);
    label.Bool(false).Int(0).Int(0).Float(0.0f).Bool(true);
    return label.Bytes();
}

// A tween's shared fields: easeCurve (keys (0, 0, 0, 1) and (1, 1, 1, 0),
// clamped both ways), finishedHandlers (one call of method on target when
// given), finishTarget, finishMessage, easing, repeatMode, useRealTime (the
// game's clock runs in real time),
// startDelay, durationSeconds, steeperEase, groupId.
ScriptFieldBytes& TweenFields(ScriptFieldBytes& bytes, int32_t target, const char* method, float seconds, int repeatMode = 0)
{
    bytes.Int(2).Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f).Float(1.0f).Float(1.0f).Float(1.0f).Float(0.0f).Int(2).Int(2);
    // Each handler: target, methodName, arguments, oneShot.
    if (target != 0)
        bytes.Int(1).Reference(0, target).Text(method).Int(0).Bool(false);
    else
        bytes.Int(0);
    return bytes.Reference(0, 0).Text("").Int(0).Int(repeatMode).Bool(true).Float(0.0f).Float(seconds).Bool(false).Int(0);
}

// A box collider of size w x h on the object (the screen's buttons and the
// story's pages).
void AddTapBox(Qorta::GameObject& gameObject, float w, float h)
{
    AddComponentsByNames(gameObject, std::vector<const char*>{"BoxCollider2D", nullptr}.data());
    if (auto* box = static_cast<BoxCollider2D*>(gameObject.FindComponentExactClass(kClassBoxCollider2D)))
    {
        box->SetSize(Vector2f(w, h));
        box->SetIsTrigger(true);
    }
}

// The screens' widget makers: each adds a widget's script to an object and
// defers its fields until every local ID is planned.
struct ScreenWidgets
{
    using S = DataFolderPlayFieldScreens;

    static Qorta::GameObject* at(Qorta::GameObject* gameObject, float x, float y)
    {
        gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(x, y, 0.0f));
        return gameObject;
    }
    static Qorta::GameObject* hidden(Qorta::GameObject* gameObject)
    {
        gameObject->SetActive(false);
        return gameObject;
    }
    // A sprite widget placed and sized as the screens' table has it (by
    // its object's name, or the table's key for objects that share a look).
    MonoBehaviour* sprite(Qorta::GameObject* gameObject, const char* key = nullptr) const
    {
        FieldBuild& b = build;
        const S::Widget& look = S::WidgetOf(key != nullptr ? key : gameObject->GetObjectName());
        if (key == nullptr)
            at(gameObject, look.x, look.y);
        MonoBehaviour* widget = b.script(gameObject, "UISpriteWidget");
        const S::Widget* placed = &look;
        b.Fields(widget, [&b, placed] { return SpriteWidgetFields(*placed, b.ref(b.atlas)); });
        return widget;
    }
    MonoBehaviour* label(Qorta::GameObject* gameObject, const std::string& text) const
    {
        FieldBuild& b = build;
        const int fontFile = labelFontFile;
        MonoBehaviour* widget = b.script(gameObject, "UITextWidget");
        b.Fields(widget, [=] { return TextWidgetFields(fontFile, text, S::kLabelSize, S::kLabelDepth); });
        return widget;
    }
    // A texture widget of the size that shows nothing until the game gives it a texture.
    MonoBehaviour* textureWidget(Qorta::GameObject* gameObject, int width, int height, int depth = 2) const
    {
        FieldBuild& b = build;
        MonoBehaviour* widget = b.script(gameObject, "UITextureWidget");
        b.Fields(widget, [=] { return TextureWidgetFields(width, height, depth); });
        return widget;
    }
    // A label that shows the text table's text for its key (its stored text).
    MonoBehaviour* localised(Qorta::GameObject* gameObject, const std::string& key) const
    {
        FieldBuild& b = build;
        MonoBehaviour* widget = label(gameObject, key);
        MonoBehaviour* value = b.script(gameObject, "UILocalizedValue");
        // UILocalizedValue: localizationKey (empty: the label's text).
        b.Fields(value, [] { return ScriptFieldBytes().Text("").Bytes(); });
        return widget;
    }
    // A value bar filling left to right over its track, empty at the start:
    // its background and foreground are sprite widgets of the table's names.
    MonoBehaviour* valueBar(Qorta::GameObject* gameObject, const char* back, const char* fill) const
    {
        FieldBuild& b = build;
        MonoBehaviour* track = sprite(b.make(back, gameObject));
        MonoBehaviour* filled = sprite(b.make(fill, gameObject));
        MonoBehaviour* bar = b.script(gameObject, "ValueBar");
        // ValueBar: thumb, background, foreground, onChange, rawValue, fillDirection, stepCount.
        b.Fields(bar, [=, &b] {
            return ScriptFieldBytes().Reference(0, 0).Reference(0, b.ref(track)).Reference(0, b.ref(filled)).Int(0)
                .Float(0.0f).Int(0).Int(0).Bytes();
        });
        return bar;
    }
    // An alpha tween (stored off: it plays once enabled) from 0 to 1.
    MonoBehaviour* fade(Qorta::GameObject* gameObject, MonoBehaviour* target, const char* method, float seconds) const
    {
        FieldBuild& b = build;
        MonoBehaviour* tween = b.script(gameObject, "UIAlphaTween");
        tween->SetEnabledStored(false);
        b.Fields(tween, [=, &b] {
            ScriptFieldBytes bytes;
            return TweenFields(bytes, target != nullptr ? b.ref(target) : 0, method, seconds).Float(0.0f).Float(1.0f).Bytes();
        });
        return tween;
    }

    FieldBuild& build;
    // The default resources' file in this scene (0: no built-in font).
    int labelFontFile;
};

// The progress label under its bar.
void AddPlayFieldProgress(FieldBuild& b, const ScreenWidgets& w, Qorta::GameObject* screens)
{
    using S = DataFolderPlayFieldScreens;
    Qorta::GameObject* progress = w.at(b.make(S::kProgressLabel, screens), S::ProgressAt().x, S::ProgressAt().y);
    MonoBehaviour* progressText = w.label(progress, "");
    MonoBehaviour* progressLabel = b.script(progress, "ProgressCounterLabel");
    MonoBehaviour* progressBar =
        w.valueBar(w.at(b.make("Progress Bar", progress), S::ProgressBarAt().x, S::ProgressBarAt().y), "Progress Back", "Progress Fill");
    b.Fields(progressLabel, [=, &b] {
        return ScriptFieldBytes().Reference(0, b.ref(progressText)).Reference(0, b.ref(progressBar)).Bytes();
    });
}

// The bonus gauge: the fill tween moves its own object, whose height is the fill.
void AddPlayFieldGauge(FieldBuild& b, const ScreenWidgets& w, Qorta::GameObject* screens)
{
    using S = DataFolderPlayFieldScreens;
    Qorta::GameObject* gauge = b.make("Bonus Gauge", screens);
    AddTapBox(*gauge, S::WidgetOf("Bonus Gauge").width, S::WidgetOf("Bonus Gauge").height);
    MonoBehaviour* gaugeTint = w.sprite(gauge);
    MonoBehaviour* gaugeButton = b.script(gauge, "BonusGaugeButton");
    MonoBehaviour* gaugeBar = w.valueBar(w.at(b.make("Gauge Bar", screens), S::WidgetOf("Bonus Gauge").x, S::WidgetOf("Bonus Gauge").y), "Gauge Back", "Gauge Bar Fill");
    MonoBehaviour* fillTween = b.script(b.make("Gauge Fill", gauge), "UIPositionTween");
    fillTween->SetEnabledStored(false);
    b.Fields(fillTween, [] {
        ScriptFieldBytes bytes;
        return TweenFields(bytes, 0, "", 0.5f).Vector(Vector3f(0, 0, 0)).Vector(Vector3f(0, 0, 0)).Bool(false).Bytes();
    });
    Qorta::GameObject* pulseObject = b.make("Gauge Pulse", gauge);
    w.sprite(pulseObject);
    MonoBehaviour* pulse = b.script(pulseObject, "UIScaleTween");
    pulse->SetEnabledStored(false);
    b.Fields(pulse, [] {
        // Back and forth between its size and a tenth more.
        ScriptFieldBytes bytes;
        return TweenFields(bytes, 0, "", 0.5f, 2).Vector(Vector3f(1, 1, 1)).Vector(Vector3f(1.1f, 1.1f, 1)).Bool(false).Bytes();
    });
    Qorta::GameObject* glowObject = b.make("Gauge Glow", gauge);
    w.sprite(glowObject);
    MonoBehaviour* glow = w.fade(glowObject, nullptr, "", 0.5f);
    Qorta::GameObject* hint = w.hidden(b.make("Gauge Hint", gauge));
    w.localised(hint, "BonusHint");
    Qorta::GameObject* bonusMarker = w.hidden(b.make("Bonus Active", gauge));
    w.localised(bonusMarker, "Bonus");
    // BonusGaugeButton: bar, tint, pulseTween, fillTween, hint, glowTween,
    // bonusActiveMarker, particles (none until the particle API), fillDuration,
    // readyColor, idleColor, adsReady, animating, targetFill.
    b.Fields(gaugeButton, [=, &b] {
        ScriptFieldBytes bytes;
        bytes.Reference(0, b.ref(gaugeBar)).Reference(0, b.ref(gaugeTint)).Reference(0, b.ref(pulse))
            .Reference(0, b.ref(fillTween)).Reference(0, b.ref(hint)).Reference(0, b.ref(glow))
            .Reference(0, b.ref(bonusMarker)).Int(0).Float(0.5f);
        ColourFields(bytes, ColorRGBAf(1, 0.85f, 0.2f, 1));
        ColourFields(bytes, ColorRGBAf(0.5f, 0.5f, 0.5f, 1)).Bool(false).Bool(false).Float(0.0f);
        return bytes.Bytes();
    });
}

// The ad notices: the loading one fades in and out, its tween's ends
// reported to the overlay.
void AddPlayFieldAdNotices(FieldBuild& b, const ScreenWidgets& w, Qorta::GameObject* screens)
{
    using S = DataFolderPlayFieldScreens;
    Qorta::GameObject* notice = b.make("Ad Notice", screens);
    MonoBehaviour* overlay = b.script(notice, S::kLoadingFadeFinished.script);
    Qorta::GameObject* loading = w.hidden(b.make("Ad Loading", notice));
    w.localised(loading, "AdLoading");
    MonoBehaviour* loadingFade = w.fade(loading, overlay, S::kLoadingFadeFinished.method, 0.3f);
    Qorta::GameObject* failed = w.hidden(b.make("Ad Failed", notice));
    w.localised(failed, "AdFailed");
    // AdNoticeOverlay: loadingRoot, failedRoot, loadingTween, loadingTime, failedTime, fadeStepSeen.
    b.Fields(overlay, [=, &b] {
        return ScriptFieldBytes().Reference(0, b.ref(loading)).Reference(0, b.ref(failed)).Reference(0, b.ref(loadingFade))
            .Float(4.0f).Float(2.0f).Bool(false).Bytes();
    });
}

// The menu row, the settings and the popup the screenshots confirm with.
void AddPlayFieldMenus(FieldBuild& b, const ScreenWidgets& w, Qorta::GameObject* screens)
{
    Qorta::GameObject* menuObject = b.make("Menu", screens);
    MonoBehaviour* menu = b.script(menuObject, "MenuActionController");
    Qorta::GameObject* popupObject = b.make("Message Popup", screens);
    MonoBehaviour* popup = b.script(popupObject, "MessagePopup");
    Qorta::GameObject* stageObject = b.make("Stage Info", screens);
    MonoBehaviour* stageInfo = b.script(stageObject, "StageInfoController");
    const struct
    {
        const char* name;
        int action;
    } kMenuButtons[] = {{"Menu Stage Info", 0}, {"Menu Screenshot", 1}, {"Menu Web Page", 3}, {"Menu Bonus", 5}};
    for (const auto& entry : kMenuButtons)
    {
        Qorta::GameObject* button = b.make(entry.name, menuObject);
        AddTapBox(*button, 40.0f, 40.0f);
        w.sprite(button);
        MonoBehaviour* relay = b.script(button, "MenuActionButton");
        const int action = entry.action;
        b.Fields(relay, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(menu)).Int(action).Bytes(); });
    }
    // MenuActionController: stageInfo, messagePopup, lastScreenshotAction.
    b.Fields(menu, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(stageInfo)).Reference(0, b.ref(popup)).Int(0).Bytes(); });

    Qorta::GameObject* settingsObject = b.make("Settings", screens);
    MonoBehaviour* settings = b.script(settingsObject, "SettingsMenu");
    MonoBehaviour* soundButton = nullptr;
    for (int action : {0, 1})
    {
        Qorta::GameObject* button = b.make(action == 0 ? "Sound Button" : "Web Page Button", settingsObject);
        AddTapBox(*button, 40.0f, 40.0f);
        MonoBehaviour* icon = w.sprite(button);
        MonoBehaviour* relay = b.script(button, "SettingsButton");
        if (action == 0)
            soundButton = relay;
        // SettingsButton: menu, icon, onSprite, offSprite, action.
        b.Fields(relay, [=, &b] {
            return ScriptFieldBytes().Reference(0, b.ref(settings)).Reference(0, b.ref(icon)).Text("sound_on").Text("sound_off")
                .Int(action).Bytes();
        });
    }
    b.Fields(settings, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(soundButton)).Bytes(); });

    Qorta::GameObject* popupWindow = w.hidden(b.make("Popup Window", popupObject));
    w.sprite(popupWindow);
    Qorta::GameObject* popupText = b.make("Popup Text", popupWindow);
    MonoBehaviour* popupLabel = w.label(popupText, "");
    for (int index : {0, 1})
    {
        Qorta::GameObject* button = b.make(index == 0 ? "Popup Confirm" : "Popup Close", popupWindow);
        AddTapBox(*button, 80.0f, 40.0f);
        w.sprite(button);
        // Its label beside it in the window, over its face.
        const DataFolderPlayFieldScreens::Widget& face = DataFolderPlayFieldScreens::WidgetOf(button->GetObjectName());
        w.localised(w.at(b.make(index == 0 ? "Popup Confirm Label" : "Popup Close Label", popupWindow), face.x, face.y),
                    index == 0 ? "PopupConfirm" : "PopupClose");
        MonoBehaviour* relay = b.script(button, "MessagePopupButton");
        b.Fields(relay, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(popup)).Int(index).Bytes(); });
    }
    // MessagePopup: controller, root, textLabel, shown.
    b.Fields(popup, [=, &b] {
        return ScriptFieldBytes().Reference(0, b.ref(menu)).Reference(0, b.ref(popupWindow)).Reference(0, b.ref(popupLabel))
            .Bool(false).Bytes();
    });

    // The stage info panel: its window, picture, texts, marker, counter and pager buttons.
    Qorta::GameObject* stageWindow = w.hidden(b.make("Stage Info Window", stageObject));
    MonoBehaviour* picture = w.sprite(b.make("Stage Picture", stageWindow));
    MonoBehaviour* stageLabels[4];
    const char* const kStageLabels[4] = {"Stage Title", "Stage Extra", "Stage Description", "Stage Counter"};
    for (int i = 0; i < 4; ++i)
        stageLabels[i] = w.label(w.at(b.make(kStageLabels[i], stageWindow), 0.0f, 120.0f - 40.0f * i), "");
    w.sprite(stageWindow);
    MonoBehaviour* currentMarker = w.sprite(b.make("Stage Current", stageWindow));
    MonoBehaviour* pagers[3];
    for (int kind = 0; kind < 3; ++kind)
    {
        const char* const kNames[3] = {"Stage Previous", "Stage Next", "Stage Close"};
        const char* const kLabelKeys[3] = {"StagePrevious", "StageNext", "StageClose"};
        Qorta::GameObject* button = b.make(kNames[kind], stageWindow);
        AddTapBox(*button, 60.0f, 40.0f);
        MonoBehaviour* face = w.sprite(button);
        const DataFolderPlayFieldScreens::Widget& look = DataFolderPlayFieldScreens::WidgetOf(kNames[kind]);
        w.localised(w.at(b.make((std::string(kNames[kind]) + " Label").c_str(), stageWindow), look.x, look.y), kLabelKeys[kind]);
        pagers[kind] = b.script(button, "PagerButton");
        // PagerButton: owner, secondaryWidget, mainWidget, kind, dimColor, brightColor.
        b.Fields(pagers[kind], [=, &b] {
            ScriptFieldBytes bytes;
            bytes.Reference(0, b.ref(stageInfo)).Reference(0, 0).Reference(0, b.ref(face)).Int(kind);
            ColourFields(bytes, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
            ColourFields(bytes, ColorRGBAf(1, 1, 1, 1));
            return bytes.Bytes();
        });
    }
    // StageInfoController: root, picture, titleLabel, extraLabel,
    // descriptionLabel, currentMarker, counterLabel, picturePrefix,
    // stageTexts (one a stage by number, 0 unused: extraKey, descriptionKey,
    // titleKey), nextButton, previousButton, isShown, index.
    b.Fields(stageInfo, [=, &b] {
        ScriptFieldBytes bytes;
        bytes.Reference(0, b.ref(stageWindow)).Reference(0, b.ref(picture)).Reference(0, b.ref(stageLabels[0]))
            .Reference(0, b.ref(stageLabels[1])).Reference(0, b.ref(stageLabels[2])).Reference(0, b.ref(currentMarker))
            .Reference(0, b.ref(stageLabels[3])).Text(DataFolderGameStartup::kCreaturePrefix).Int(DataFolderPlayField::kLooks);
        for (int stage = 0; stage < DataFolderPlayField::kLooks; ++stage)
        {
            const std::string n = std::to_string(stage);
            bytes.Text("Stage" + n + "Extra").Text("Stage" + n + "Description").Text("Stage" + n + "Title");
        }
        return bytes.Reference(0, b.ref(pagers[1])).Reference(0, b.ref(pagers[0])).Bool(false).Int(1).Bytes();
    });
}

// The cross-promotion panel, stored hidden: its strip of featured cards,
// the tab template it copies for every category, the one-application and
// grid pages and its buttons.
void AddPlayFieldCrossPromo(FieldBuild& b, const ScreenWidgets& w, Qorta::GameObject* screens, int materialFile, int32_t atlasMaterial)
{
    using S = DataFolderPlayFieldScreens;
    Qorta::GameObject* promoObject = b.make("Cross Promo", screens);
    MonoBehaviour* promo = b.script(promoObject, S::kPromoOpenFinished.script);
    Qorta::GameObject* promoRoot = w.hidden(b.make("Promo Root", promoObject));
    w.sprite(promoRoot);
    MonoBehaviour* panelTween = w.fade(promoRoot, promo, S::kPromoOpenFinished.method, 1.0f);
    // A new child keeps its world place, the field's centre: the panel's
    // parts are put at their parents' origins (the strip's centre), where the
    // grids and the table's places count from.
    auto atOrigin = [&](const char* name, Qorta::GameObject* parent) { return w.at(b.make(name, parent), 0.0f, 0.0f); };
    auto card = [&](const char* name, Qorta::GameObject* parent) {
        Qorta::GameObject* gameObject = atOrigin(name, parent);
        AddTapBox(*gameObject, S::kCardSize, S::kCardSize);
        w.sprite(gameObject, "Card Face");
        // The icon lies over the face; it shows nothing until the card has its picture.
        MonoBehaviour* icon = w.textureWidget(atOrigin((std::string(name) + " Icon").c_str(), gameObject), int(S::kCardSize),
                                            int(S::kCardSize), 4);
        const S::Widget& badgeLook = S::WidgetOf("Card Badge");
        Qorta::GameObject* badgeObject = w.at(b.make((std::string(name) + " Badge").c_str(), gameObject), badgeLook.x, badgeLook.y);
        MonoBehaviour* badge = w.sprite(badgeObject, "Card Badge");
        MonoBehaviour* busy = b.script(gameObject, "PromoBusyIndicator");
        b.Fields(busy, [] { return ScriptFieldBytes().Bool(false).Bytes(); });
        MonoBehaviour* behaviour = b.script(gameObject, "PromoAppCard");
        // PromoAppCard: unit (categoryKey, urlScheme, storeUrl, iconUrl,
        // largeIconUrl, type), owner, materialTemplate, iconWidget,
        // installedBadge, busyIndicator, ownsMaterial.
        b.Fields(behaviour, [=, &b] {
            return ScriptFieldBytes().Text("").Text("").Text("").Text("").Text("").Int(0).Reference(0, b.ref(promo))
                .Reference(materialFile, atlasMaterial).Reference(0, b.ref(icon)).Reference(0, b.ref(badge))
                .Reference(0, b.ref(busy)).Bool(false).Bytes();
        });
        return behaviour;
    };
    // The strip and the tabs lie on grids of the card's size, one row about
    // their centre. GridLayout: arrangement (RowsFirst), sorting (none),
    // pivot (centre), maxPerLine (no wrapping), cellWidth, cellHeight,
    // animateSmoothly, hideInactive, keepWithinPanel, legacySorted.
    auto grid = [&](Qorta::GameObject* gameObject) {
        MonoBehaviour* layout = b.script(gameObject, "GridLayout");
        b.Fields(layout, [] {
            return ScriptFieldBytes().Int(0).Int(0).Int(4).Int(0).Float(S::kCardSize).Float(S::kCardSize).Bool(false)
                .Bool(true).Bool(false).Bool(false).Bytes();
        });
        return layout;
    };
    Qorta::GameObject* featuredRoot = atOrigin("Promo Featured", promoRoot);
    MonoBehaviour* featuredGrid = grid(featuredRoot);
    std::vector<MonoBehaviour*> featuredCards{card("Featured Card 1", featuredRoot), card("Featured Card 2", featuredRoot)};
    Qorta::GameObject* categoryRoot = atOrigin("Promo Categories", promoRoot);
    MonoBehaviour* categoryGrid = grid(categoryRoot);
    Qorta::GameObject* tabTemplate = w.hidden(b.make("Promo Tab Template", promoRoot));
    AddTapBox(*tabTemplate, 64.0f, 32.0f);
    MonoBehaviour* tabIcon = w.sprite(tabTemplate);
    MonoBehaviour* tab = b.script(tabTemplate, "PromoCategoryButton");
    // PromoCategoryButton: category (key, spriteName, order, layout), owner, icon.
    b.Fields(tab, [=, &b] {
        return ScriptFieldBytes().Text("").Text("").Int(0).Int(0).Reference(0, b.ref(promo)).Reference(0, b.ref(tabIcon)).Bytes();
    });
    Qorta::GameObject* singlePage = atOrigin("Promo Single Page", promoRoot);
    MonoBehaviour* singleCard = card("Single Card", singlePage);
    Qorta::GameObject* gridPage = atOrigin("Promo Grid Page", promoRoot);
    std::vector<MonoBehaviour*> gridCards;
    for (const char* name : {"Grid Card 1", "Grid Card 2", "Grid Card 3", "Grid Card 4"})
        gridCards.push_back(card(name, gridPage));
    MonoBehaviour* spotlightCard = card("Spotlight Card", gridPage);
    Qorta::GameObject* arrow = atOrigin("Promo Arrow", promoRoot);
    MonoBehaviour* nav[3];
    for (int action = 0; action < 3; ++action)
    {
        const char* const kNames[3] = {"Promo Toggle", "Promo Previous", "Promo Next"};
        Qorta::GameObject* button = b.make(kNames[action], action == 0 ? promoRoot : gridPage);
        AddTapBox(*button, 40.0f, 40.0f);
        MonoBehaviour* frame = w.sprite(button);
        nav[action] = b.script(button, "PromoNavButton");
        // PromoNavButton: owner, frameWidget, iconWidget, action, enabledColor, disabledColor.
        b.Fields(nav[action], [=, &b] {
            ScriptFieldBytes bytes;
            bytes.Reference(0, b.ref(promo)).Reference(0, b.ref(frame)).Reference(0, 0).Int(action);
            ColourFields(bytes, ColorRGBAf(1, 1, 1, 1));
            ColourFields(bytes, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
            return bytes.Bytes();
        });
    }
    // CrossPromoController: data (units, categories: filled when the game
    // data arrives), categories, root, featuredGrid,
    // featuredRoot, featuredContainer, featuredCards, categoryButtonPrefab,
    // singlePageRoot, categoryGrid, singleCard, spotlightCard, categoryRoot,
    // gridPageRoot, gridContainer, gridCards, arrow, panelTween,
    // previousButton, nextButton, hiddenValue, shownValue, restValue,
    // selectedCategoryKey, state (hidden), page, pageCount.
    b.Fields(promo, [=, &b] {
        ScriptFieldBytes bytes;
        bytes.Int(0).Int(0).Int(0).Reference(0, b.ref(promoRoot)).Reference(0, b.ref(featuredGrid))
            .Reference(0, b.ref(featuredRoot)).Reference(0, b.ref(featuredRoot->FindTransformComponent()))
            .Int((int32_t)featuredCards.size());
        for (MonoBehaviour* c : featuredCards)
            bytes.Reference(0, b.ref(c));
        bytes.Reference(0, b.ref(tabTemplate)).Reference(0, b.ref(singlePage)).Reference(0, b.ref(categoryGrid))
            .Reference(0, b.ref(singleCard)).Reference(0, b.ref(spotlightCard)).Reference(0, b.ref(categoryRoot))
            .Reference(0, b.ref(gridPage)).Reference(0, b.ref(gridPage->FindTransformComponent()))
            .Int((int32_t)gridCards.size());
        for (MonoBehaviour* c : gridCards)
            bytes.Reference(0, b.ref(c));
        return bytes.Reference(0, b.ref(arrow->FindTransformComponent())).Reference(0, b.ref(panelTween))
            .Reference(0, b.ref(nav[1])).Reference(0, b.ref(nav[2])).Float(0.0f).Float(1.0f).Float(1.0f).Text("")
            .Int(0).Int(0).Int(0).Bytes();
    });
}

// The introduction: two pages, each in a layout of its own (text, button
// label, picture); a tap on the drawn page (its window, with the button's
// label inside it) turns it.
void AddPlayFieldStories(FieldBuild& b, const ScreenWidgets& w, Qorta::GameObject* screens)
{
    using S = DataFolderPlayFieldScreens;
    Qorta::GameObject* storiesObject = b.make("Stories", screens);
    MonoBehaviour* stories = b.script(storiesObject, "StoryController");
    struct Layout
    {
        Qorta::GameObject* root;
        MonoBehaviour *text, *button, *picture;
    } layouts[2];
    for (int i = 0; i < 2; ++i)
    {
        const std::string n = std::to_string(i + 1);
        Layout& layout = layouts[i];
        layout.root = w.hidden(b.make(S::kStoryPages[i], storiesObject));
        w.sprite(layout.root);
        AddTapBox(*layout.root, S::WidgetOf(S::kStoryPages[i]).width, S::WidgetOf(S::kStoryPages[i]).height);
        MonoBehaviour* relay = b.script(layout.root, "StoryTapRelay");
        b.Fields(relay, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(stories)).Bytes(); });
        layout.picture = w.textureWidget(w.at(b.make(("Story Picture " + n).c_str(), layout.root), S::StoryPictureAt().x,
                                          S::StoryPictureAt().y),
                                       S::kStoryPictureWidth, S::kStoryPictureHeight);
        layout.text = w.label(w.at(b.make(("Story Text " + n).c_str(), layout.root), 0.0f, 40.0f), "");
        layout.button = w.label(w.at(b.make(("Story Button " + n).c_str(), layout.root), 0.0f, -40.0f), "");
    }
    // StoryController: pageLayouts (textLabel, buttonLabel, picture, root,
    // id), stories (pages (pictureName, textKey, layoutId), id,
    // hasEndLabel, hasAltEndLabel), currentPages, currentStory,
    // currentLayout (none yet), charsPerSecond, extraReadSeconds,
    // checkDelay, pageIndex, buttonVisible, showing, readTimerPending, storyId.
    b.Fields(stories, [=, &b] {
        ScriptFieldBytes bytes;
        bytes.Int(2);
        for (int i = 0; i < 2; ++i)
            bytes.Reference(0, b.ref(layouts[i].text)).Reference(0, b.ref(layouts[i].button))
                .Reference(0, b.ref(layouts[i].picture)).Reference(0, b.ref(layouts[i].root)).Int(i + 1);
        bytes.Int(1).Int(2);
        for (int i = 0; i < 2; ++i)
            bytes.Text(S::kStoryPictures[i]).Text(S::kStoryTextKeys[i]).Int(i + 1);
        bytes.Int(1).Bool(true).Bool(false);
        bytes.Int(0).Int(0).Int(0).Bool(false).Bool(false).Reference(0, 0).Reference(0, 0).Reference(0, 0)
            .Reference(0, 0).Int(0);
        return bytes.Int(20).Float(S::kStoryReadSeconds).Float(1.0f).Int(0).Bool(false).Bool(false).Bool(false).Int(0)
            .Bytes();
    });
}

// The play field's screens (DataFolderPlayFieldScreens) below the screen root.
// atlasMaterial (in materialFile) is the cards' material template; fontFile
// is the default resources' file in this scene (0: no built-in font).
void AddPlayFieldScreens(FieldBuild& b, Qorta::GameObject* root, const DataFolderOptions::PlayFieldOptions& options,
                         int materialFile, int32_t atlasMaterial, int fontFile, MonoBehaviour*& panel)
{
    const ScreenWidgets w{b, fontFile};
    Qorta::GameObject* screens = b.make("Screens", root);
    panel = b.script(screens, "UIPanel");

    AddPlayFieldProgress(b, w, screens);
    AddPlayFieldGauge(b, w, screens);
    AddPlayFieldAdNotices(b, w, screens);
    AddPlayFieldMenus(b, w, screens);
    AddPlayFieldCrossPromo(b, w, screens, materialFile, atlasMaterial);
    if (options.introduction)
        AddPlayFieldStories(b, w, screens);
    b.script(b.make("Bonus Mode", nullptr), "BonusModeController");
}
} // namespace

namespace
{
// The play field's object makers: make puts a new object under its
// parent (or among the roots), script adds a behaviour of the named script.
using FieldMake = std::function<Qorta::GameObject*(const char*, Qorta::GameObject*)>;
using FieldScript = std::function<MonoBehaviour*(Qorta::GameObject*, const char*)>;

// A creature of the field (the last one the catcher) and its behaviours.
struct Creature
{
    Qorta::GameObject* object;
    MonoBehaviour *sprite, *tween, *behaviour, *relay;
    // Shows the state's frames in turn; the creature sets its prefix and rate.
    MonoBehaviour* flipbook = nullptr;
    // The catcher's: from its silhouette back to its lit colour.
    MonoBehaviour* reveal = nullptr;
};

// The pooled creatures under the field, then the catcher.
std::vector<Creature> MakePlayFieldCreatures(const FieldMake& make, const FieldScript& script, Qorta::GameObject* field,
                                             const DataFolderOptions::PlayFieldOptions& options)
{
    using F = DataFolderPlayField;
    std::vector<Creature> creatures;
    for (int n = 0; n <= options.creatures; ++n)
    {
        const bool catcher = n == options.creatures;
        const std::string name = catcher ? std::string("Catcher") : "Creature " + std::to_string(n + 1);
        Creature c{make(name.c_str(), field), nullptr, nullptr, nullptr, nullptr};
        c.sprite = script(c.object, "UISpriteWidget");
        c.flipbook = script(c.object, "UISpriteFlipbook");
        c.tween = script(c.object, "UIPositionTween");
        // A tween plays once enabled: the creature starts its moves itself.
        c.tween->SetEnabledStored(false);
        if (catcher)
        {
            c.reveal = script(c.object, "UIColorTween");
            c.reveal->SetEnabledStored(false);
        }
        c.behaviour = script(c.object, "CreaturesResponseController");
        if (!catcher)
        {
            c.relay = script(c.object, "CreatureTapRelay");
            AddComponentsByNames(*c.object, std::vector<const char*>{"BoxCollider2D", nullptr}.data());
            if (auto* box = static_cast<BoxCollider2D*>(c.object->FindComponentExactClass(kClassBoxCollider2D)))
            {
                box->SetSize(Vector2f((float)F::kSpriteSize, (float)F::kSpriteSize));
                box->SetIsTrigger(true);
            }
            // Pooled: the spawner brings it to the field.
            c.object->SetActive(false);
        }
        if (catcher)
            c.object->FindTransformComponent()->SetLocalPosition((options.catcherMin + options.catcherMax) * 0.5f);
        creatures.push_back(c);
    }
    return creatures;
}

// The audio controller, its listener and two sources, and the clip library.
void AddPlayFieldAudio(const FieldMake& make, const FieldScript& script, MonoBehaviour*& audio, MonoBehaviour*& sounds,
                       std::vector<AudioSource*>& audioSources)
{
    // The controller lives on for the run with the listener beside its sources.
    Qorta::GameObject* audioObject = make("Audio", nullptr);
    AddComponentsByNames(*audioObject, std::vector<const char*>{"AudioListener", nullptr}.data());
    if (auto* listener = static_cast<AudioListener*>(audioObject->FindComponentExactClass(kClassAudioListener)))
        listener->SetEnabledStored(true);
    audio = script(audioObject, "AudioController");
    // Its two sources, which play only when asked (a source of its own
    // making would start on waking, with no clip).
    for (const char* name : {"Music Source", "Sound Source"})
    {
        Qorta::GameObject* holder = make(name, audioObject);
        AddComponentsByNames(*holder, std::vector<const char*>{"AudioSource", nullptr}.data());
        if (auto* source = static_cast<AudioSource*>(holder->FindComponentExactClass(kClassAudioSource)))
        {
            source->SetEnabledStored(true);
            source->SetPlayOnAwake(false);
            audioSources.push_back(source);
        }
    }
    sounds = script(make("Sounds", nullptr), "ClipLibrary");
}
} // namespace

namespace DataFolderParts
{
// The play field (DataFolderPlayField). atlasMaterial is the local ID of the
// atlas material in the scene's external file materialFile; fontFile is the
// default resources' file (0: no built-in font); clipCount clips from local ID
// firstClip in materialFile are the sounds' (DataFolderPlayFieldSounds).
void AddPlayField(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                  const SaveObjects& save, const DataFolderOptions::PlayFieldOptions& options, int materialFile,
                  int32_t atlasMaterial, int fontFile, int32_t firstClip, int clipCount)
{
    using F = DataFolderPlayField;
    for (const char* name : kPlayFieldScripts)
        if (ScriptNamed(save, name) == nullptr)
            return;
    if (ScriptNamed(save, "SaveDataController") == nullptr || Object::FindClassRecord(kClassCamera) == nullptr ||
        Object::FindClassRecord(kClassBoxCollider2D) == nullptr)
        return;
    std::vector<Qorta::GameObject*> order;
    std::vector<std::pair<MonoBehaviour*, std::string>> fields;
    std::map<const Object*, int32_t> ids;
    auto ref = [&ids](const Object* object) { return ids.at(object); };
    auto make = [&](const char* name, Qorta::GameObject* parent) {
        Qorta::GameObject* gameObject = NewGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
        {
            gameObject->SetLayer(F::kLayer);
            gameObject->FindTransformComponent()->SetParent(parent->FindTransformComponent());
        }
        else
            roots.push_back(gameObject);
        order.push_back(gameObject);
        return gameObject;
    };
    auto script = [&](Qorta::GameObject* gameObject, const char* name) {
        return AddScript(*gameObject, *ScriptNamed(save, name));
    };

    Qorta::GameObject* root = make("Field Root", nullptr);
    root->SetLayer(F::kLayer);
    MonoBehaviour* screenRoot = script(root, "UIScreenRoot");
    Qorta::GameObject* viewer = make("Field Camera", root);
    AddComponentsByNames(*viewer, std::vector<const char*>{"Camera", nullptr}.data());
    viewer->FindTransformComponent()->SetLocalPosition(Vector3f(0.0f, 0.0f, -500.0f));
    if (auto* camera = static_cast<Camera*>(viewer->FindComponentExactClass(kClassCamera)))
    {
        camera->ResetToDefaults();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(F::Background());
        camera->SetCullingMask(1u << F::kLayer);
        camera->SetEnabledStored(true);
    }
    MonoBehaviour* input = script(viewer, "UICamera");
    Qorta::GameObject* field = make("Field", root);
    MonoBehaviour* panel = script(field, "UIPanel");

    std::vector<Creature> creatures = MakePlayFieldCreatures(make, script, field, options);
    Qorta::GameObject* atlasObject = make("Field Atlas", nullptr);
    MonoBehaviour* atlas = script(atlasObject, "UISpriteAtlas");
    MonoBehaviour* saves = script(make("Saves", nullptr), "SaveDataController");
    MonoBehaviour* director = script(make("Director", nullptr), "GameDirector");
    MonoBehaviour* spawner = script(make("Spawner", nullptr), "CreatureSpawnController");
    MonoBehaviour* celebration = script(make("Celebration", nullptr), "StageCelebration");
    MonoBehaviour* catching = script(make("Catching", nullptr), "CatchController");
    MonoBehaviour* audio = nullptr;
    MonoBehaviour* sounds = nullptr;
    std::vector<AudioSource*> audioSources;
    if (clipCount > 0)
        AddPlayFieldAudio(make, script, audio, sounds, audioSources);
    FieldBuild screens{make, script, ref, &fields, {}, atlas};
    MonoBehaviour* screensPanel = nullptr;
    AddPlayFieldScreens(screens, root, options, materialFile, atlasMaterial, fontFile, screensPanel);

    PlanLocalIDs(order, localID, ids);
    for (const std::function<void()>& write : screens.deferred)
        write();

    // UIScreenRoot: scaleMode (1: a fixed virtual height), fixedHeight,
    // heightFloor, heightCeiling, densityCorrection, portraitCompensation.
    fields.emplace_back(screenRoot, ScriptFieldBytes().Int(1).Int(F::kVirtualHeight).Int(320).Int(1536).Bool(false).Bool(false).Bytes());
    // UICamera: the three axes, hitMode (3: 2D colliders of widgets),
    // layerFilter, showHitDebug, mouse, touch, multi-touch, keys, gamepad,
    // holdTipOnMove, tipDelay, the drag and click distances (mouse, touch),
    // hitRange, the confirm and back keys, tipTarget, tipDueTime, nextHoverProbe.
    fields.emplace_back(input, ScriptFieldBytes()
                                   .Text("Mouse ScrollWheel").Text("Vertical").Text("Horizontal")
                                   .Int(3).Int(-1).Bool(false)
                                   .Bool(true).Bool(true).Bool(true).Bool(true).Bool(true).Bool(true)
                                   .Float(1.0f).Float(4.0f).Float(10.0f).Float(40.0f).Float(40.0f).Float(-1.0f)
                                   .Int(13).Int(330).Int(27).Int(331)
                                   .Reference(0, 0).Float(0.0f).Float(0.0f)
                                   .Bytes());
    // UIPanel: the rect's fields, emitNormals, staticWidgets,
    // keepCullingInMotion, stableBatchBounds, sidesFromView, exactSizeBuffers,
    // queueMode (sequential), queueStart, alpha, clipMode (off), clipRect,
    // clipFeather, depth, sortingOrder, clipShift.
    {
        ScriptFieldBytes bytes;
        // The screens' panel draws after the field's: its windows cover the creatures.
        for (int depth : {0, 1})
        {
            ScriptFieldBytes bytes;
            RectFields(bytes).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Int(0).Int(3000);
            bytes.Float(1.0f).Int(0).Float(0.0f).Float(0.0f).Float(300.0f).Float(200.0f).Float(4.0f).Float(4.0f)
                .Int(depth).Int(0).Float(0.0f).Float(0.0f);
            fields.emplace_back(depth == 0 ? panel : screensPanel, bytes.Bytes());
        }
    }
    for (size_t n = 0; n < creatures.size(); ++n)
    {
        const Creature& c = creatures[n];
        const bool catcher = c.relay == nullptr;
        // The creature picks its atlas, sprite and size when it wakes; its
        // collider follows the size. The catcher starts lit.
        fields.emplace_back(c.sprite, SpriteWidgetFields(true, catcher ? F::LitColour() : ColorRGBAf(1, 1, 1, 1)));
        // UIPositionTween: easeCurve (keys (0, 0, 0, 1) and (1, 1, 1, 0),
        // clamped both ways), finishedHandlers (the creature wires its own),
        // finishTarget, finishMessage, easing, repeatMode, useRealTime,
        // startDelay, durationSeconds, steeperEase, groupId, from, to, worldSpace.
        fields.emplace_back(c.tween, ScriptFieldBytes()
                                         .Int(2).Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f)
                                         .Float(1.0f).Float(1.0f).Float(1.0f).Float(0.0f).Int(2).Int(2)
                                         .Int(0).Reference(0, 0).Text("").Int(0).Int(0).Bool(true)
                                         .Float(0.0f).Float(1.0f).Bool(false).Int(0)
                                         .Vector(Vector3f(0, 0, 0)).Vector(Vector3f(0, 0, 0)).Bool(false)
                                         .Bytes());
        // UISpriteFlipbook: mFramePrefix (set by the creature), targetSprite,
        // mFrameRate, mRepeat, fitAfterChange (the creature keeps its size).
        fields.emplace_back(c.flipbook, ScriptFieldBytes()
                                            .Text("")
                                            .Reference(0, ref(c.sprite))
                                            .Int(30)
                                            .Bool(true)
                                            .Bool(false)
                                            .Bytes());
        // CreaturesResponseController: animation (the flipbook),
        // sprite, moveTween, stageLooks (stage s in look s - 1), spritePrefix,
        // the reveal tweens, atlases (one a look, all the field's atlas),
        // alternateAtlases, role, lookIndex, state, wanderMin, wanderMax,
        // canRoam, caughtTimeout, approachDuration, busy, fastMode,
        // fastFactor, fastDuration, litColor, shadowColor, artFacesRight.
        ScriptFieldBytes behaviour;
        behaviour.Reference(0, ref(c.flipbook)).Reference(0, ref(c.sprite)).Reference(0, ref(c.tween)).Int(F::kLooks);
        const int kind = options.mixedLooks ? int(n % F::kLooks) : 0;
        for (int stage = 0; stage < F::kLooks; ++stage)
            behaviour.Bool(false).Int((std::max(0, stage - 1) + kind) % F::kLooks);
        behaviour.Text(DataFolderGameStartup::kCreaturePrefix)
            .Reference(0, c.reveal != nullptr ? ref(c.reveal) : 0)
            .Reference(0, 0)
            .Int(F::kLooks);
        for (int look = 0; look < F::kLooks; ++look)
            behaviour.Reference(0, ref(atlas));
        behaviour.Int(0).Int(catcher ? 1 : 0).Int(0).Int(0)
            .Vector(catcher ? options.catcherMin : F::FieldMin()).Vector(catcher ? options.catcherMax : F::FieldMax()).Bool(true)
            .Float(30.0f).Float(0.25f).Bool(false).Bool(false).Int(5).Float(0.01f);
        ColourFields(behaviour, F::LitColour());
        ColourFields(behaviour, F::ShadowColour()).Int(0);
        fields.emplace_back(c.behaviour, behaviour.Bytes());
        // UIColorTween: the tween's fields, from, to.
        if (c.reveal != nullptr)
        {
            ScriptFieldBytes reveal;
            TweenFields(reveal, 0, "", F::kRevealSeconds);
            ColourFields(reveal, F::ShadowColour());
            ColourFields(reveal, F::LitColour());
            fields.emplace_back(c.reveal, reveal.Bytes());
        }
        if (!catcher)
            fields.emplace_back(c.relay, ScriptFieldBytes().Reference(0, ref(c.behaviour)).Bytes());
    }
    // UISpriteAtlas: atlasMaterial, sprites (name; x, y from the top, width,
    // height; borders and paddings 0), replacementAtlas, legacySprites,
    // pixelSize, legacyCoordinates.
    {
        ScriptFieldBytes bytes;
        using S = DataFolderPlayFieldScreens;
        const std::vector<std::string>& screenSprites = S::SpriteNames();
        bytes.Reference(materialFile, atlasMaterial).Int(F::kCreatureCells + (int32_t)screenSprites.size());
        const int inset = (F::kCell - F::kSpriteSize) / 2;
        for (int cell = 0; cell < F::kCreatureCells; ++cell)
        {
            int look, state, frame;
            F::CellSprite(cell, look, state, frame);
            bytes.Text(F::FrameName(look, state, frame))
                .Int(cell % F::kCellsPerRow * F::kCell + inset)
                .Int(cell / F::kCellsPerRow * F::kCell + inset)
                .Int(F::kSpriteSize)
                .Int(F::kSpriteSize);
            for (int i = 0; i < 8; ++i)
                bytes.Int(0);
        }
        for (int cell = 0; cell < (int)screenSprites.size(); ++cell)
        {
            bytes.Text(screenSprites[(size_t)cell])
                .Int(cell % S::kSpriteCellsPerRow * S::kSpriteCell)
                .Int(F::kCreatureRows * F::kCell + cell / S::kSpriteCellsPerRow * S::kSpriteCell)
                .Int(S::kSpriteCell)
                .Int(S::kSpriteCell);
            for (int i = 0; i < 8; ++i)
                bytes.Int(0);
        }
        bytes.Reference(0, 0).Int(0).Float(1.0f).Int(0);
        fields.emplace_back(atlas, bytes.Bytes());
    }
    // AudioController: musicSource, soundSource (none: it makes its own),
    // musicClipList, soundClipList; ClipLibrary: clips (name, clip),
    // firstMusic, secondMusic.
    if (audio != nullptr)
    {
        ScriptFieldBytes controller;
        for (size_t i = 0; i < 2; ++i)
            controller.Reference(0, i < audioSources.size() ? ref(audioSources[i]) : 0);
        fields.emplace_back(audio, controller.Int(0).Int(0).Bytes());
        ScriptFieldBytes bytes;
        bytes.Int(clipCount);
        for (int i = 0; i < clipCount; ++i)
            bytes.Text(DataFolderPlayFieldSounds::kClips[i].name).Reference(materialFile, firstClip + i);
        fields.emplace_back(sounds, bytes.Reference(0, 0).Reference(0, 0).Bytes());
    }
    // SaveDataController: the record (ratedVersions, stage, points,
    // bonusPoints) before any load, and its file.
    fields.emplace_back(saves, ScriptFieldBytes().Int(0).Int(1).Int(0).Int(0).Text("playerdata.txt").Bytes());
    // GameDirector: stageThresholds, pointsPerPop, bonusSpawnInterval,
    // normalSpawnInterval, bonusDuration, bonusPointsNeeded, firstRunAdDelay,
    // interstitialPushBack, videoPushBack, ratingPromptPending, adsStoppedForBonus.
    fields.emplace_back(director, ScriptFieldBytes()
                                      .Ints({0, 10, 20, 30}).Int(options.pointsPerPop).Float(1.0f).Float(15.0f).Int(20).Int(2)
                                      .Float(180.0f).Float(10.0f).Float(20.0f).Bool(false).Bool(false)
                                      .Bytes());
    // CreatureSpawnController: pool (every creature), active, wanderMin,
    // wanderMax, spawnInterval.
    {
        ScriptFieldBytes bytes;
        bytes.Int(options.creatures);
        for (int n = 0; n < options.creatures; ++n)
            bytes.Reference(0, ref(creatures[n].object));
        bytes.Int(0).Vector(options.spawnMin).Vector(options.spawnMax).Float(1.0f);
        fields.emplace_back(spawner, bytes.Bytes());
    }
    // StageCelebration: particles (none yet), duration, playing.
    fields.emplace_back(celebration, ScriptFieldBytes().Int(0).Float(3.5f).Bool(false).Bytes());
    // CatchController: catcher, spawner, celebration, queue.
    fields.emplace_back(catching, ScriptFieldBytes()
                                      .Reference(0, ref(creatures.back().behaviour))
                                      .Reference(0, ref(spawner))
                                      .Reference(0, ref(celebration))
                                      .Int(0)
                                      .Bytes());

    for (Qorta::GameObject* gameObject : order)
    {
        std::vector<std::pair<const Object*, const std::string*>> listed;
        for (const auto& entry : fields)
            if (entry.first->GetGameObjectPtr() == gameObject)
                listed.emplace_back(entry.first, &entry.second);
        AddWithFields(writer, localID, *gameObject, listed);
    }
}
} // namespace DataFolderParts
