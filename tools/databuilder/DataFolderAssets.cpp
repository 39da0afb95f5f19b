// The demo's generated assets: its textures, the particle material and the
// scenes' tone and chime.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFilter.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioReverbZone.h"
#include "runtime/audio/ReverbPresetTable.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/sprite/Sprite.h"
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
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "tools/databuilder/DataFolderTerrain.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "tools/writers/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace DataFolderParts;

namespace
{
// The red and blue ramps step by 4 per pixel and reach 252 at x = 63. With a width above 64 they
// would pass 255 and wrap round.
const int kDemoTextureSize = 64;
const int kDemoCubemapSize = 16;
// Faces +x, -x, +y, -y, +z, -z.
const uint8_t kDemoFaceColors[6][4] = {{255, 0, 0, 255},   {0, 255, 255, 255}, {0, 255, 0, 255},
                                       {255, 0, 255, 255}, {0, 0, 255, 255},   {255, 255, 0, 255}};
} // namespace

namespace DataFolderParts
{
// Makes the picture, a sprite over it and a cubemap. Without the picture it returns at once, as
// the sprite needs it. A sprite or cubemap that could not be created does not stop the rest, so
// callers may get an incomplete set.
DemoTextures MakeDemoTextures()
{
    DemoTextures demo;
    demo.texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (demo.texture == nullptr)
        return demo;
    demo.texture->SetObjectName("Demo Picture");
    demo.texture->ResetFormatAndSize(kDemoTextureSize, kDemoTextureSize, kTexFormatRGBA32, 0, 1, 0);
    // An opaque disc over a clear background, red to blue from left to right,
    // with a checker of 8-pixel cells in green.
    if (uint8_t* texels = demo.texture->GetRawImageData())
        for (int y = 0; y < kDemoTextureSize; ++y)
            for (int x = 0; x < kDemoTextureSize; ++x)
            {
                // Measured from pixel (32, 32). With a radius of 28 the disc spans x from 4 to 60,
                // so a clear border remains on all sides.
                const int dx = x - kDemoTextureSize / 2, dy = y - kDemoTextureSize / 2;
                // Texels lie row by row with four bytes each: pixel (1, 2) starts at (2 * 64 + 1)
                // * 4 = 516.
                uint8_t* t = texels + ((size_t)y * kDemoTextureSize + x) * 4;
                // Red runs from 255 at x = 0 down to 3 at x = 63, while blue rises from 0 to 252.
                t[0] = (uint8_t)(255 - x * 4);
                // The parity of the two cell numbers makes the checker: pixel (8, 0) is in cells 1
                // and 0, an odd sum, and gets green 255; pixel (8, 8) has the sum 2 and gets 0.
                t[1] = ((x / 8 + y / 8) & 1) != 0 ? 255 : 0;
                t[2] = (uint8_t)(x * 4);
                t[3] = dx * dx + dy * dy <= 28 * 28 ? 255 : 0;
            }

    demo.sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassSprite, 0, kMemBaseObject, kCreateObjectDefault));
    if (demo.sprite != nullptr)
    {
        demo.sprite->SetObjectName("Demo Sprite");
        // The sprite covers the whole picture and has its pivot in the middle.
        demo.sprite->Create(demo.texture, Rectf(0, 0, kDemoTextureSize, kDemoTextureSize), Vector2f(0.5f, 0.5f),
                            100.0f, 0, Sprite::kSpriteMeshTight, Vector4f(0, 0, 0, 0));
    }

    demo.cubemap = static_cast<Cubemap*>(Object::CreateByClassID(kClassCubemap, 0, kMemTexture, kCreateObjectDefault));
    if (demo.cubemap != nullptr)
    {
        demo.cubemap->SetObjectName("Demo Sky");
        demo.cubemap->ResetFormatAndSize(kDemoCubemapSize, kDemoCubemapSize, kTexFormatRGBA32, 0, 6, 0);
        // Used as the size of one face and so as the step from face to face: 16 * 16 pixels of 4
        // bytes are 1024 bytes, and face 2 starts at byte 2048.
        const size_t faceBytes = (size_t)demo.cubemap->GetCompleteImageSize();
        if (uint8_t* texels = demo.cubemap->GetRawImageData())
            for (int face = 0; face < 6; ++face)
                for (size_t i = 0; i < faceBytes; i += 4)
                    memcpy(texels + face * faceBytes + i, kDemoFaceColors[face], 4);
    }
    return demo;
}
} // namespace DataFolderParts

namespace
{
// The particles' texture: a soft white disc (DataFolderParticleGlow).
Texture2D* MakeParticleTexture()
{
    // Every texel is white and only alpha draws the disc, so the vertex colour that the particle
    // shader multiplies in alone decides the tint.
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    const int size = DataFolderParticleGlow::kSize;
    texture->SetObjectName("Particle Glow");
    texture->ResetFormatAndSize(size, size, kTexFormatRGBA32, 0, 1, 0);
    if (uint8_t* texels = texture->GetRawImageData())
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float half = size * 0.5f;
                // The half pixel measures from texel centres, which keeps the disc symmetric. At a
                // size of 64 the first and last columns give -0.984 and 0.984. In the corners the
                // distance comes to about 1.39, so the alpha function has to handle values above
                // 1.
                const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
                uint8_t* t = texels + ((size_t)y * size + x) * 4;
                t[0] = t[1] = t[2] = 255;
                // Adding 0.5 rounds to the nearest byte instead of cutting down: an alpha of 0.5
                // becomes 128, and 1 becomes 255. The alpha has to stay within 0 to 1 to fit.
                t[3] = (uint8_t)(DataFolderParticleGlow::Alpha(std::sqrt(dx * dx + dy * dy)) * 255.0f + 0.5f);
            }
    return texture;
}
} // namespace

namespace DataFolderParts
{
// "Soft.psd", the spot lights' default cookie: a disc in alpha, full out to
// half its radius and falling linearly to nothing at its rim.
Texture2D* MakeSoftSpotCookie()
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    const int size = DataFolderSpotCookie::kSize;
    texture->SetObjectName("Soft");
    // This format stores alpha alone, one byte per texel, so the index below is not multiplied by
    // 4 as it is for the RGBA textures.
    texture->ResetFormatAndSize(size, size, kTexFormatAlpha8, 0, 1, 0);
    texture->SetWrapMode(1);
    if (uint8_t* texels = texture->GetRawImageData())
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float half = size * 0.5f;
                // The distance is in units of half the texture's width, so 1 is the circle that
                // touches the edges and the corners lie beyond it.
                const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
                const float alpha = DataFolderSpotCookie::Alpha(std::sqrt(dx * dx + dy * dy));
                texels[(size_t)y * size + x] = (uint8_t)(alpha * 255.0f + 0.5f);
            }
    return texture;
}
} // namespace DataFolderParts

// Works in the order shader, texture, material, each step only if the one before succeeded. A
// failure returns what was made so far, so a shader can come back without a texture or material.
DataFolderParticleMaterial NewDataFolderParticleMaterial()
{
    DataFolderParticleMaterial made;
    made.shader = NewShaderAsset(TextureTimesVertexColorShaderText("Particles/Alpha Blended", "Particle Texture"));
    made.texture = made.shader != nullptr ? MakeParticleTexture() : nullptr;
    if (made.texture == nullptr)
        return made;
    made.material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    made.material->SetObjectName("Particle Glow");
    made.material->SetShader(made.shader);
    // The shader is only text here, so the material has no entries from its
    // properties yet and SetTexture would keep nothing: the stored entry is
    // what the loaded material binds.
    made.material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(made.texture);
    return made;
}

namespace DataFolderParts
{
// The first scene's sound: the camera hears, the title plays the tone clip.
AudioClip* NewToneClip()
{
    // Without a registered clip class there is nothing to create, so the caller gets null and has
    // to go on without a tone.
    if (Object::FindClassRecord(kClassAudioClip) == nullptr)
        return nullptr;
    // The last argument is the number of frames, so passing the sample rate makes the clip exactly
    // one second long. At a whole number of hertz that second holds whole cycles, and the end
    // meets the start without a click when the title loops it.
    std::vector<float> tone = MakeSineTone(DataFolderTone::kFrequency, DataFolderTone::kPeak,
                                           DataFolderTone::kSampleRate, 1, DataFolderTone::kSampleRate);
    std::string wav = BuildWavFile(tone, 1, DataFolderTone::kSampleRate, WavSampleFormat::kPcm16);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetObjectName("Tone");
    // The clip receives the complete WAV file, header included, and not the bare samples.
    clip->SetStoredForm(0, kAudioTypeWAV, true, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    return clip;
}

// The chime's clip: the low and the high sine summed, one channel.
AudioClip* NewChimeClip()
{
    using C = DataFolderChime;
    // A fraction of a frame is cut off: half a second at 44100 frames a second would give 22050
    // frames.
    const size_t frames = size_t(C::kSeconds * DataFolderTone::kSampleRate);
    std::vector<float> chime = MakeSineTone(C::kLow, C::kPeak, DataFolderTone::kSampleRate, 1, frames);
    const std::vector<float> high = MakeSineTone(C::kHigh, C::kPeak, DataFolderTone::kSampleRate, 1, frames);
    // Both tones have the same number of frames and one channel, so one index serves both. The sum
    // can come close to twice the peak of a single tone, so a peak above 0.5 could leave the range
    // from -1 to 1 that 16-bit samples can hold.
    for (size_t i = 0; i < frames; ++i)
        chime[i] += high[i];
    std::string wav = BuildWavFile(chime, 1, DataFolderTone::kSampleRate, WavSampleFormat::kPcm16);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetObjectName("Chime");
    clip->SetStoredForm(0, kAudioTypeWAV, true, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    return clip;
}

// "Filtered Chime" and "Reverb Zone" (DataFolderChime), new roots of the scene.
void AddSceneChime(std::vector<Qorta::GameObject*>& objects, AudioClip* chime)
{
    using C = DataFolderChime;
    // The two objects are built and set up first and joined to the scene's list at the end. The
    // names passed here must include each component looked up below, since a lookup that finds
    // nothing skips its settings without a message.
    Qorta::GameObject* source =
        NewGameObjectWithComponents("Filtered Chime", "Transform", "AudioSource", "AudioLowPassFilter", nullptr);
    source->FindTransformComponent()->SetLocalPosition(Vector3f(0.0f, 0.0f, C::kDistance));
    if (auto* audio = static_cast<AudioSource*>(source->FindComponentExactClass(kClassAudioSource)))
    {
        audio->SetEnabledStored(true);
        audio->Settings().clip = PPtr<AudioClip>(chime);
        // The chime plays through once, unlike the looping tone of the title.
        audio->Settings().loop = false;
    }
    if (auto* lowPass = static_cast<AudioLowPassFilter*>(source->FindComponentExactClass(kClassAudioLowPassFilter)))
    {
        lowPass->SetEnabledStored(true);
        lowPass->SetField(0, C::kCutoff);
        // The distance curve starts at the cutoff too.
        lowPass->GetCustomLowpassLevelCurve().GetKeys().clear();
        lowPass->CheckConsistency();
    }
    // The zone is given no position, while the source above is moved along z by the chime's
    // distance.
    Qorta::GameObject* zone = NewGameObjectWithComponents("Reverb Zone", "Transform", "AudioReverbZone", nullptr);
    if (auto* reverb = static_cast<AudioReverbZone*>(zone->FindComponentExactClass(kClassAudioReverbZone)))
    {
        reverb->SetEnabledStored(true);
        // The user preset keeps the zone's own properties.
        reverb->m_ReverbPreset = kReverbPresetUser;
        reverb->m_Room = 0;
        reverb->m_RoomHF = 0;
        // The early reflections are set far below the room and reverb levels, which are both 0, so
        // the late reverb makes up the zone's effect.
        reverb->m_Reflections = -10000;
        reverb->m_ReflectionsDelay = C::kReflectionsDelay;
        reverb->m_Reverb = 0;
        reverb->m_ReverbDelay = C::kReverbDelay;
        reverb->m_DecayTime = C::kDecayTime;
    }
    // Appended at the end, so the objects already in the list keep their places.
    objects.push_back(source);
    objects.push_back(zone);
}

// Finds its objects by name and adds components to them in place; the list itself does not change.
// If the camera or the title is renamed, its part is left out without an error. If a name occurs
// twice, both objects get the components.
void AddSceneSound(const std::vector<Qorta::GameObject*>& objects, AudioClip* tone)
{
    for (Qorta::GameObject* gameObject : objects)
    {
        const std::string name = gameObject->GetObjectName();
        if (name == "Main Camera")
        {
            // The name list has to end with a null pointer. The temporary vector lives until the
            // end of this statement, so its data stays valid for the whole call.
            AddComponentsByNames(*gameObject, std::vector<const char*>{"AudioListener", nullptr}.data());
            if (auto* listener = static_cast<AudioListener*>(gameObject->FindComponentExactClass(kClassAudioListener)))
                listener->SetEnabledStored(true);
        }
        else if (name == "Title")
        {
            // The component must be added before the lookup below, which would otherwise find
            // nothing and leave the title silent.
            AddComponentsByNames(*gameObject, std::vector<const char*>{"AudioSource", nullptr}.data());
            // This replaces the position the title had, so the title moves to the distance meant
            // for the sound.
            gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(0.0f, 0.0f, DataFolderTone::kSourceDistance));
            if (auto* source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(kClassAudioSource)))
            {
                source->SetEnabledStored(true);
                source->Settings().clip = PPtr<AudioClip>(tone);
                source->Settings().loop = true;
                // Heard as it is: its level is the distance model's alone.
                source->Settings().bypassReverbZones = true;
            }
        }
    }
}
} // namespace DataFolderParts
