// Procedural cache files and presets: a selector byte, then either the bytes
// of a generated texture's cache file (read back from a scratch folder, its
// pixels checked against its head) or a preset text set on a material with
// one input of each value kind.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/procedural/ProceduralCache.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include <string>
#include <vector>

namespace
{
// Feeds the input either to the reader of texture cache files or to the preset parser of a
// material, chosen by the first byte's remainder by two. This id ties the cache path together: the
// texture carries it as its package UID, and the scratch file is named after it, so the name and
// the constant must change together. The seeds prefix the same selector, 0 for a cache file and 1
// for a preset.
const uint32_t kFuzzOutputUID = 100;

ProceduralMaterial* MaterialWithEveryKind()
{
    ProceduralMaterial* material =
        static_cast<ProceduralMaterial*>(Object::CreateByClassID(ProceduralMaterial::kClassID, 0, kMemShader, 0));
    material->ResetToDefaults();
    // Names and kinds are parallel arrays, and the loop bound 11 must equal the length of both.
    const char* names[] = {"f1", "f2", "f3", "f4", "i1", "image", "i2", "i3", "i4", "$outputsize", "$normalformat"};
    const int kinds[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 8, 4};
    for (int i = 0; i < 11; ++i)
    {
        SubstanceInput input;
        input.name = names[i];
        input.internalType = kinds[i];
        // Identifiers count from 1, so f3 gets 3, the uid that the edited preset seed uses for it.
        input.internalIdentifier = i + 1;
        // Only i1 gets a range, 0 to 10 with clamping; the edited preset seed sends it 99.
        if (i == 4)
            input.flags |= SubstanceInput::kClamp, input.minimum = 0, input.maximum = 10;
        material->m_Inputs.push_back(input);
    }
    return material;
}

ProceduralTexture* FuzzTexture()
{
    ProceduralTexture* texture =
        static_cast<ProceduralTexture*>(Object::CreateByClassID(ProceduralTexture::kClassID, 0, kMemTexture, 0));
    texture->ResetToDefaults();
    texture->m_Format = 1;
    texture->SetPackageUID(kFuzzOutputUID);
    // Called after the format is set, as it derives the device format from the texture's fields.
    texture->UpdateDeviceFormat();
    return texture;
}
} // namespace

void WriteFuzzSeeds()
{
    // Two levels at four bytes a pixel: 8 * 8 * 4 = 256 and 4 * 4 * 4 = 64, together 320 bytes,
    // matching the size and level count put in the record below.
    std::vector<uint8_t> pixels(8 * 8 * 4 + 4 * 4 * 4, 0x55);
    ProceduralKitTextureRecord record{};
    record.width = 8, record.height = 8, record.mipCount = 2;
    uint8_t head[16];
    EncodeProceduralCacheHeader(record, (uint32_t)pixels.size(), head);
    std::string file(1, '\0');
    file.append(reinterpret_cast<const char*>(head), 16);
    file.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    FuzzSeeds::Add("cache-file", file);
    // Drops the last byte: the head still promises 320 bytes of pixels, but 319 follow.
    FuzzSeeds::Add("cache-file-short", file.substr(0, file.size() - 1));
    ProceduralMaterial* material = MaterialWithEveryKind();
    const EngineString preset = material->GetPreset();
    FuzzSeeds::Add("preset", std::string(1, '\1') + preset.c_str());
    // Sends f3 a list with an empty middle value, i1 a value above its maximum and f2 five values,
    // and ends with a closing tag that was never opened.
    FuzzSeeds::Add("preset-edited", std::string(1, '\1') +
                                        "<sbspresets formatversion=\"1.0\" count=\"1\">\n"
                                        " <presetinput identifier=\"f3\" uid=\"3\" type=\"2\" value=\"1,,2\"/>\n"
                                        " <presetinput identifier=\"i1\" type=\"4\" value=\"99\"/>\n"
                                        " <presetinput identifier=\"f2\" type=\"1\" value=\"1,2,3,4,5\"/>\n"
                                        " </sbspreset>\n");
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const int selector = input.Take<uint8_t>() % 2;
    const std::string body = input.TakeRest();
    if (selector == 0)
    {
        ProceduralTexture* texture = FuzzTexture();
        // Must be written before the reads below, which look for it in the same scratch folder.
        WriteScratchFile("100.cache", body.data(), body.size());
        ProceduralMaterial::Outputs outputs;
        // The result of this first read is ignored; only the second read, with the other flag
        // value, decides whether the pixels are uploaded. Both fill the same outputs.
        ReadProceduralCacheFile(ScratchFolder(), *texture, outputs, true);
        if (ReadProceduralCacheFile(ScratchFolder(), *texture, outputs, false))
        {
            // The head was checked: an upload reads this many bytes.
            texture->UploadGeneratedData(outputs[texture]);
        }
        // The pixel buffers are the caller's to free, under the label used here. The loop runs
        // even when the read failed, and skips entries with no buffer.
        for (auto& output : outputs)
            if (output.second.pixels != nullptr)
                QORTA_FREE(kMemSubstance, output.second.pixels);
    }
    else
    {
        ProceduralMaterial* material = MaterialWithEveryKind();
        // Passes the length explicitly, so text after a zero byte still reaches the parser.
        material->SetPreset(EngineString(body.data(), body.size()));
        material->GetPreset();
    }
    DestroyAllObjects();
    return 0;
}
