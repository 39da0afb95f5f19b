// Procedural materials over the kit: stored forms, input rules, the worker's
// queues and uploads, linking, generated texels against the kit's checker
// formula, cache files and presets.
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

#include "platform/ios/DeviceContainer.h"
#include "platform/procedural/ProceduralPackage.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/shaders/procedural/ProceduralCache.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/serialize/LoadProgress.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"
#include "testing/FileTestSupport.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
using PP = ProceduralPackage::Package;

// One number ties the pieces together: the package declares its output under it, the texture asks
// for it, the inputs list it as altered, and the cache file is named after it.
const uint32_t kCheckerOutputUID = 100;
// A and B are opaque and C is half transparent, so a change from B to C shows in the alpha channel
// as well as in the colour.
const float kColorA[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kColorB[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float kColorC[4] = {0.0f, 1.0f, 0.0f, 0.5f};

// "$outputsize" (integer2, 5 5), colour A and B (float4) into a 2 x 2 checker.
std::vector<uint8_t> CheckerPackage()
{
    // The order of the AddInput calls gives the inputs the indices 0, 1 and 2, and NewChecker
    // repeats these indices and the UIDs 11, 12 and 13. A change here has to be made there too.
    PP package;
    // Sizes are powers of two: 5, 5 stands for 32 x 32 texels, the size the tests below expect.
    const uint32_t size = package.AddInput("$outputsize", 11, ProceduralPackage::ComponentCount(8) == 2 ? 8 : 8, 5, 5);
    (void)size;
    const uint32_t a = package.AddInput("colorA", 12, 3, kColorA[0], kColorA[1], kColorA[2], kColorA[3]);
    const uint32_t b = package.AddInput("colorB", 13, 3, kColorB[0], kColorB[1], kColorB[2], kColorB[3]);
    // The two colours are bound to inputs and can change between generations, while the cell count
    // is a fixed 2 x 2 stored in the node.
    const uint32_t node = package.AddNode(ProceduralPackage::kNodeChecker);
    package.BindParam(node, 0, a);
    package.BindParam(node, 1, b);
    package.SetParam(node, 2, 2, 2);
    package.AddOutput(kCheckerOutputUID, node);
    return package.Write();
}

// The kit's checker: cells cx = cy = 2 over a w x h output.
bool CheckerTexelIsA(int x, int y, int w, int h)
{
    // Works on texel centres in whole numbers, which avoids rounding trouble at cell borders. With
    // w = 32, x = 15 gives 62 / 64 = 0 and x = 16 gives 66 / 64 = 1, so each cell is 16 texels
    // wide. Texel (16, 0) has i + j = 1 and takes colour B.
    const int i = ((2 * x + 1) * 2) / (2 * w), j = ((2 * y + 1) * 2) / (2 * h);
    return (i + j) % 2 == 0;
}

// Clamps to 0..1 and rounds halves up, so an alpha of 0.5 becomes 127.5 + 0.5 = 128.
uint8_t Byte(float v) { return (uint8_t)std::floor(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f); }

// A slow kit: computes wait until the test lets them go.
struct ComputeGate
{
    // Guards the counters and the open flag, which the computing thread and the test's threads
    // share. Each change to them is followed by a notify on changed.
    std::mutex mutex;
    std::condition_variable changed;
    // Raised before the hook waits, while exited is raised after it, so entered - exited is the
    // number of computes held at the gate.
    int entered = 0;
    int exited = 0;
    bool open = false;

    // Static, because the kit takes a plain function and a data pointer. The gate itself arrives
    // through data.
    static void Hook(void* data, ProceduralKitHandle*)
    {
        ComputeGate& gate = *static_cast<ComputeGate*>(data);
        std::unique_lock<std::mutex> lock(gate.mutex);
        ++gate.entered;
        gate.changed.notify_all();
        // Waiting gives up the mutex, so the test can read the counters and open the gate
        // meanwhile. Once open is true it stays true, so later computes pass straight through.
        gate.changed.wait(lock, [&] { return gate.open; });
        ++gate.exited;
        gate.changed.notify_all();
    }
    void WaitEntered(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return entered >= count; });
    }
    // The worker takes posted work only at its next wake-up, which each
    // frame's Update posts: frames run until the compute has begun.
    void RunFramesUntilEntered(SubstanceSystem& system, int count)
    {
        for (;;)
        {
            {
                // The lock covers just this check. Held across Update and the yield, it would keep
                // the hook from counting its entry.
                std::lock_guard<std::mutex> lock(mutex);
                if (entered >= count)
                    return;
            }
            system.Update(0);
            std::this_thread::yield();
        }
    }
    void Open()
    {
        // The flag is set under the mutex, so a compute that has just found the gate closed cannot
        // miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Runs each test with a substance system of its own and tears it down in a fixed order: compute
// hook, objects, base class objects, system, seams. Objects made through New belong to the
// fixture, so a test that destroys one itself must first take it out of m_Objects.
class ProceduralMaterials : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        CreateSubstanceSystem();
        InstallProceduralSeams();
    }
    void TearDown() override
    {
        // Done here as well as in some tests, because a failed ASSERT leaves a test early and the
        // hook's data may point to a gate on the stack frame that is gone.
        ProceduralKitSetComputeHook(nullptr, nullptr);
        ShaderAssetTest::TearDown();
    }
    void DestroyObjects() override
    {
        // Newest first, so a material goes before the texture and the archive it refers to, both
        // of which were made earlier.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectNoChecks(*it);
        m_Objects.clear();
        ShaderAssetTest::DestroyObjects();
        // Comes after the objects, since destroying a material may have to wait for a generation
        // that the system is still running.
        DestroySubstanceSystem();
        ClearProceduralSeams();
        Qorta::ResetBuiltinMaterials();
    }
    template<class T>
    T* New(ClassID id)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(id, 0, kMemShader, kCreateObjectDefault));
        object->ResetToDefaults();
        // Recording the object makes the fixture responsible for destroying it.
        m_Objects.push_back(object);
        return object;
    }
    SubstanceArchive* NewArchive(const std::vector<uint8_t>& bytes)
    {
        SubstanceArchive* archive = New<SubstanceArchive>(SubstanceArchive::kClassID);
        archive->SetPackageData(bytes.data(), bytes.size());
        return archive;
    }
    // Builds an input as the package describes it: uid is its identifier there and index its
    // position. Tests that need a type other than 1 or 2, such as an enumeration or an image,
    // overwrite it afterwards.
    static SubstanceInput Input(const char* name, int kind, uint32_t uid, uint32_t index, float x = 0, float y = 0,
                                float z = 0, float w = 0)
    {
        SubstanceInput input;
        input.name = name;
        input.internalType = kind;
        input.type = kind == 8 ? 2 : 1;
        input.internalIdentifier = uid;
        input.internalIndex = index;
        input.value.scalar[0] = x, input.value.scalar[1] = y, input.value.scalar[2] = z, input.value.scalar[3] = w;
        return input;
    }
    // A checker material with one raw RGBA texture whose alpha comes from channel 3.
    ProceduralMaterial* NewChecker(SubstanceArchive* archive, int loadingBehavior = 1, const char* prototype = "checker")
    {
        ProceduralTexture* texture = New<ProceduralTexture>(ProceduralTexture::kClassID);
        texture->SetObjectName("checker_diffuse");
        texture->m_Format = 1;
        texture->m_Mipmaps = 1;
        texture->m_AlphaSourceIsGrayscale = false;
        texture->SetPackageUID(kCheckerOutputUID);
        // Has to follow the change of m_Format. A test that changes the format later must call it
        // again.
        texture->UpdateDeviceFormat();
        ProceduralMaterial* material = New<ProceduralMaterial>(ProceduralMaterial::kClassID);
        material->SetObjectName("Checker");
        // Materials that share an archive are told apart by this name when they are linked. Two
        // with the same name in one batch make the package go in twice.
        material->m_PrototypeName = prototype;
        material->m_SubstancePackage = PPtr<SubstanceArchive>(archive);
        material->m_Textures.push_back(PPtr<ProceduralTexture>(texture));
        material->m_Inputs.push_back(Input("$outputsize", 8, 11, 0, 5, 5));
        material->m_Inputs.push_back(Input("colorA", 3, 12, 1, kColorA[0], kColorA[1], kColorA[2], kColorA[3]));
        material->m_Inputs.push_back(Input("colorB", 3, 13, 2, kColorB[0], kColorB[1], kColorB[2], kColorB[3]));
        // Every input names the checker output as one it alters, so a change to the size or to
        // either colour concerns the texture.
        for (SubstanceInput& input : material->m_Inputs)
            input.alteredTexturesUID.insert(kCheckerOutputUID);
        material->m_LoadingBehavior = loadingBehavior;
        // Last, because it judges the material by its package and textures. A test that takes one
        // of them away afterwards has to resolve again.
        material->ResolveReferences(false);
        return material;
    }
    // Reads the slot on each call, so it follows a clone that swaps in its own texture and gives
    // null once the texture is destroyed.
    static ProceduralTexture* TextureOf(ProceduralMaterial* material) { return material->GetGeneratedTextures()[0]; }

    std::vector<Object*> m_Objects;
    int m_Computes = 0;
    // Atomic because the worker raises it while the main thread goes on running frames.
    std::atomic<int> m_Generations{0};
};

// --- stored forms

TEST_F(ProceduralMaterials, TextureStoredFormReadsUnknownFormatsAsCompressedWithAlpha)
{
    ProceduralTexture* texture = New<ProceduralTexture>(ProceduralTexture::kClassID);
    // The high half holds the package's UID, 5, and the low half the linked UID, 7. Different
    // values show that the halves are not swapped when read.
    texture->m_SubstanceTextureUID = 0x0000000500000007ull;
    texture->m_Format = 7;
    const std::string bytes = WriteWithBody(*texture);
    ProceduralTexture* read = New<ProceduralTexture>(ProceduralTexture::kClassID);
    // Reading must use up exactly what was written. A field missing on one side would make the two
    // lengths differ.
    EXPECT_EQ(bytes.size(), ReadWithBody(*read, bytes));
    EXPECT_EQ(0, read->m_Format);
    EXPECT_TRUE(read->HasAlpha());
    EXPECT_EQ(5u, read->GetPackageUID());
    EXPECT_EQ(7u, read->GetLinkedUID());
    EXPECT_EQ(60, read->m_BakedParameters.textureFormat);
}

TEST_F(ProceduralMaterials, MaterialStoredFormKeepsInputsAndClearsLoadFlags)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    // One flag that belongs to the stored material and two that do not: just kReadable may come
    // back from the read.
    material->m_Flags = ProceduralMaterial::kReadable | 0x1 | ProceduralMaterial::kCacheStale;
    material->m_Hash[3] = 200;
    // The clamp is part of the input and survives. kCached does not, and kMustPush appears in its
    // place, so a loaded value is still marked for handing to the kit.
    material->m_Inputs[1].flags = SubstanceInput::kCached | SubstanceInput::kClamp;
    material->m_PrototypeName = "";
    const std::string bytes = WriteWithBody(*material);
    ProceduralMaterial* read = New<ProceduralMaterial>(ProceduralMaterial::kClassID);
    EXPECT_EQ(bytes.size(), ReadWithBody(*read, bytes));
    EXPECT_EQ((uint32_t)ProceduralMaterial::kReadable, read->m_Flags.load());
    ASSERT_EQ(3u, read->m_Inputs.size());
    EXPECT_EQ("colorA", std::string(read->m_Inputs[1].name.c_str()));
    EXPECT_EQ(SubstanceInput::kClamp | SubstanceInput::kMustPush, read->m_Inputs[1].flags);
    EXPECT_EQ(200, read->m_Hash[3]);
    EXPECT_EQ("Checker", std::string(read->m_PrototypeName.c_str())) << "an empty prototype takes the object's name";
}

// --- inputs

TEST_F(ProceduralMaterials, InputValuesFollowTheirKindsClampsAndEnumerations)
{
    ProceduralMaterial* material = New<ProceduralMaterial>(ProceduralMaterial::kClassID);
    SubstanceInput clamped = Input("count", 4, 1, 0);
    clamped.flags |= SubstanceInput::kClamp;
    clamped.minimum = 0, clamped.maximum = 10;
    SubstanceInput rounded = Input("steps", 4, 2, 1);
    SubstanceInput choice = Input("mode", 4, 3, 2, 5);
    choice.type = 7;
    choice.enumValues = {{5, "five"}, {9, "nine"}};
    SubstanceInput level = Input("level", 0, 4, 3, 0.25f);
    SubstanceInput wide = Input("wide", 4, 5, 4);
    wide.flags |= SubstanceInput::kClamp; // with the widest bounds
    material->m_Inputs = {clamped, rounded, choice, level, wide};
    // Cleared by hand so that the kChanged checks on "level" further down see the work of the
    // setter alone.
    for (SubstanceInput& input : material->m_Inputs)
        input.flags &= ~SubstanceInput::kChanged;
    // Kind 4 holds whole numbers: 2.5 is stored as 3, and 10.6 stops at the maximum of 10. Huge
    // values stop at the ends of the int range, and the upper end reads 2147483648 because a float
    // cannot hold 2147483647. NaN gives 0, and "mode" falls to 5 for NaN and for the unlisted 7.
    // The rows run in order, and the last leaves "mode" at 9 for the checks that follow.
    const struct
    {
        const char* name;
        float given;
        float stored;
    } cases[] = {
        {"count", 10.6f, 10}, {"count", -0.4f, 0}, {"steps", 2.5f, 3}, {"mode", 7, 5}, {"mode", 9, 9},
        {"steps", std::nanf(""), 0}, {"steps", 1e30f, 2147483648.0f}, {"steps", -1e30f, -2147483648.0f},
        {"wide", 1e30f, 2147483648.0f}, {"wide", -1e30f, -2147483648.0f}, {"wide", std::nanf(""), 0},
        {"count", 1e30f, 10}, {"mode", std::nanf(""), 5}, {"mode", 9, 9},
    };
    for (const auto& c : cases)
    {
        material->SetProceduralFloat(c.name, c.given);
        EXPECT_EQ(c.stored, material->GetProceduralFloat(c.name)) << c.name << " " << c.given;
    }
    // The enumeration calls work with positions, not values: 9 is the second entry, hence 1, and
    // setting position 0 below stores the value 5.
    EXPECT_EQ(1, material->GetProceduralEnum("mode"));
    // Positions just outside the two entries must leave the current choice alone.
    for (int index : {-1, 2})
    {
        material->SetProceduralEnum("mode", index);
        EXPECT_EQ(1, material->GetProceduralEnum("mode")) << index;
    }
    material->SetProceduralEnum("mode", 0);
    EXPECT_EQ(5.0f, material->GetProceduralFloat("mode"));
    material->SetProceduralFloat("level", 0.25f);
    // 0.25 is the value the input started with, so the setter sees no difference and the input
    // stays unmarked.
    EXPECT_EQ(0u, material->m_Inputs[3].flags & SubstanceInput::kChanged) << "the same value marks nothing";
    material->SetProceduralFloat("level", 0.5f);
    EXPECT_NE(0u, material->m_Inputs[3].flags & SubstanceInput::kChanged);
    // An unknown name is answered with 0 here and with -1 for an enumeration, where 0 would be a
    // valid position.
    EXPECT_EQ(0.0f, material->GetProceduralFloat("missing"));
    EXPECT_EQ(-1, material->GetProceduralEnum("missing"));
}

TEST_F(ProceduralMaterials, CacheSizeReadsBackWhatWasSetAndStepsTheBudget)
{
    ProceduralMaterial* material = New<ProceduralMaterial>(ProceduralMaterial::kClassID);
    // Indexed by the cache size. Sizes 2 and 3 share step 3 and sizes 4 and 5 share step 0, so the
    // size cannot be worked out from the step and has to be kept on its own.
    const int steps[] = {1, 2, 3, 3, 0, 0};
    for (int size = 0; size < 6; ++size)
    {
        material->SetCacheSize(size);
        EXPECT_EQ(size, material->GetCacheSize());
        EXPECT_EQ(steps[size], material->GetBudgetStep()) << size;
    }
    // Steps do not grow with the budget: step 0 allows 64 MiB, step 3 nothing and step 4 a single
    // byte.
    EXPECT_EQ(64u << 20, ProceduralBudgetBytes(0));
    EXPECT_EQ(0u, ProceduralBudgetBytes(3));
    EXPECT_EQ(1u, ProceduralBudgetBytes(4));
}

TEST_F(ProceduralMaterials, BrokenMaterialsAreNeverProcessed)
{
    SubstanceArchive* archive = NewArchive(CheckerPackage());
    ProceduralMaterial* noTextures = New<ProceduralMaterial>(ProceduralMaterial::kClassID);
    noTextures->m_SubstancePackage = PPtr<SubstanceArchive>(archive);
    noTextures->ResolveReferences(false);
    ProceduralMaterial* noPackage = NewChecker(archive);
    noPackage->m_SubstancePackage = PPtr<SubstanceArchive>();
    // NewChecker has already resolved the complete material, so the flags are reset before it is
    // resolved again without its package.
    noPackage->m_Flags = 0;
    noPackage->ResolveReferences(false);
    // Loading behaviour 3 is the exception: without a package this material is still not broken.
    ProceduralMaterial* keptBaked = NewChecker(archive, 3);
    keptBaked->m_SubstancePackage = PPtr<SubstanceArchive>();
    keptBaked->ResolveReferences(false);
    // A compressed output has no compressor here: the link refuses it.
    ProceduralMaterial* compressed = NewChecker(archive);
    // The material resolves without trouble, since its package and texture are there. It takes a
    // rebuild, and the link that comes with it, to find the output format unusable.
    TextureOf(compressed)->m_Format = 0;
    TextureOf(compressed)->UpdateDeviceFormat();
    compressed->RebuildTexturesImmediately();
    for (ProceduralMaterial* material : {noTextures, noPackage, compressed})
    {
        EXPECT_NE(0u, material->m_Flags & ProceduralMaterial::kBroken);
        // A rebuild request on a broken material has to be ignored. If it were queued, the
        // material would stay in processing with nothing to generate.
        material->RebuildTextures();
        EXPECT_FALSE(material->IsProcessing());
    }
    EXPECT_EQ(0u, keptBaked->m_Flags & ProceduralMaterial::kBroken);
    EXPECT_NE(ProceduralTexture::kStateGenerated, TextureOf(compressed)->m_State);
}

TEST_F(ProceduralMaterials, AnimationRefreshesTimeAfterItsRateOrWhenTimeGoesBack)
{
    ProceduralMaterial* material = New<ProceduralMaterial>(ProceduralMaterial::kClassID);
    material->m_Inputs = {Input("$time", 0, 1, 0)};
    // The rate is in milliseconds: at 0.041 s fewer than 42 have passed since 0 and the time
    // stays, at 0.043 s it is taken over. 0.01 lies before the last refresh and is taken at once,
    // which covers a clock that restarts. Rate 0 stops the animation, so 5.0 is not taken.
    const struct
    {
        int rate;
        float time;
        float expected;
    } steps[] = {{42, 0.0f, 0.0f}, {42, 0.041f, 0.0f}, {42, 0.043f, 0.043f}, {42, 0.01f, 0.01f}, {0, 5.0f, 0.01f}};
    for (const auto& s : steps)
    {
        material->SetAnimationUpdateRate(s.rate);
        material->UpdateAnimation(s.time);
        EXPECT_FLOAT_EQ(s.expected, material->GetProceduralFloat("$time")) << s.time;
    }
}

TEST_F(ProceduralMaterials, AWideImageRequestMakesSixteenBitTexels)
{
    ProceduralMaterial* material = New<ProceduralMaterial>(ProceduralMaterial::kClassID);
    SubstanceInput image = Input("picture", 5, 1, 0);
    image.type = 8;
    material->m_Inputs = {image};
    // Given its size by hand, because this material never went through a load or a link. Entry 0
    // belongs to the image input.
    material->m_ImageInputs.resize(1);
    ProceduralKitImageRecord record{};
    // Plays the kit's side: it asks for a 4 x 2 image in format 24 with one level, and the call
    // fills in the texture part of the same record.
    record.wantedWidth = 4, record.wantedHeight = 2, record.wantedFormat = 24, record.wantedMipCount = 1;
    material->ApplyTextureInput(0, &record);
    const ProceduralImageInput& entry = material->m_ImageInputs[0];
    ASSERT_NE(nullptr, entry.buffer16);
    // The record points at the entry's own buffer, not at a copy, so the buffer has to outlive the
    // kit's use of the record.
    EXPECT_EQ(entry.buffer16, record.texture.pixels);
    EXPECT_EQ(24, record.texture.pixelFormat);
    EXPECT_EQ(4, record.texture.width);
    // No source texture: every value is 0.
    const uint16_t* values = static_cast<const uint16_t*>(entry.buffer16);
    // Three values for each of the 4 x 2 texels, 24 values of 16 bits in all.
    for (int i = 0; i < 4 * 2 * 3; ++i)
        EXPECT_EQ(0, values[i]);
}

// --- the system

TEST_F(ProceduralMaterials, GeneratedTexelsFollowTheCheckerBeforeAndAfterAColourChange)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    // Set before the rebuild, so that the generated texels stay in memory where GetPixels32 can
    // read them.
    material->SetReadable(true);
    // The first round links and generates with the package's colours. The second changes one input
    // of the linked material and generates again.
    for (int pass = 0; pass < 2; ++pass)
    {
        const float* a = kColorA;
        const float* b = pass == 0 ? kColorB : kColorC;
        if (pass == 1)
            material->SetProceduralVector("colorB", ColorRGBAf(kColorC[0], kColorC[1], kColorC[2], kColorC[3]));
        material->RebuildTexturesImmediately();
        ProceduralTexture* texture = TextureOf(material);
        ASSERT_TRUE(texture->HasBeenGenerated()) << pass;
        // 2 to the power 5, from the "$outputsize" input of 5, 5.
        ASSERT_EQ(32, texture->ReadDataWidth());
        std::vector<ColorRGBA32> pixels(32 * 32);
        ASSERT_EQ(32 * 32, texture->GetPixels32(pixels.data(), (int)pixels.size()));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // Texel (0, 0) is in an A cell and stays red in both rounds. Texel (16, 0) is in a
                // B cell, blue at first and then green with alpha 128.
                const float* c = CheckerTexelIsA(x, y, 32, 32) ? a : b;
                const ColorRGBA32& p = pixels[y * 32 + x];
                ASSERT_EQ(Byte(c[0]), p.r) << x << "," << y << " pass " << pass;
                ASSERT_EQ(Byte(c[1]), p.g);
                ASSERT_EQ(Byte(c[2]), p.b);
                ASSERT_EQ(Byte(c[3]), p.a);
            }
    }
}

TEST_F(ProceduralMaterials, GetPixels32NeverWritesPastTheArray)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    material->SetReadable(true);
    material->RebuildTexturesImmediately();
    // The five entries past the limit hold a marker value that would show a write beyond the 35
    // texels asked for.
    std::vector<ColorRGBA32> pixels(40, ColorRGBA32(7, 7, 7, 7));
    EXPECT_EQ(35, TextureOf(material)->GetPixels32(pixels.data(), 35));
    // Index 34 is texel (2, 1), inside the first A cell, so the last permitted entry was really
    // filled.
    EXPECT_EQ(Byte(kColorA[0]), pixels[34].r);
    for (int i = 35; i < 40; ++i)
        EXPECT_EQ(7, pixels[i].r) << i;
}

TEST_F(ProceduralMaterials, AChangeWithoutARebuildIsDroppedByTheNextUpdate)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    // Links the material first. With a kit handle present, a new value is recorded as a pending
    // change and not stored in the input right away.
    material->RebuildTexturesImmediately();
    ASSERT_NE(nullptr, material->GetKitHandle());
    SubstanceSystem* system = SubstanceSystemInstance();
    material->SetProceduralVector("colorB", ColorRGBAf(kColorC[0], kColorC[1], kColorC[2], kColorC[3]));
    EXPECT_EQ(1u, system->PendingChangeCount());
    system->Update(0);
    EXPECT_EQ(0u, system->PendingChangeCount());
    // The getter still gives the green of colour B, 0, and not the 1 of colour C. A caller has to
    // ask for the rebuild before the next Update, or the change is lost.
    EXPECT_EQ(kColorB[1], material->GetProceduralVector("colorB").g);
}

TEST_F(ProceduralMaterials, TwoRebuildsWhileTheWorkerIsBusyQueueOneRequest)
{
    SubstanceArchive* archive = NewArchive(CheckerPackage());
    ProceduralMaterial* busy = NewChecker(archive, 1, "first");
    ProceduralMaterial* other = NewChecker(archive, 1, "second");
    // Both are linked before the gate is in place, so the later rebuilds come down to computes
    // that the gate can hold.
    busy->RebuildTexturesImmediately();
    other->RebuildTexturesImmediately();
    ComputeGate gate;
    ProceduralKitSetComputeHook(ComputeGate::Hook, &gate);
    SubstanceSystem* system = SubstanceSystemInstance();
    busy->SetProceduralVector("colorA", ColorRGBAf(0, 1, 1, 1));
    busy->RebuildTextures();
    // From here the worker is stuck in the compute of the first material, so requests for the
    // second have to wait in the queue where they can be counted.
    gate.RunFramesUntilEntered(*system, 1);
    other->SetProceduralVector("colorA", ColorRGBAf(1, 1, 0, 1));
    other->RebuildTextures();
    other->RebuildTextures();
    EXPECT_EQ(1u, system->QueuedRequestCount(other));
    // Must come before the immediate rebuild, which waits for the worker and would hang for good
    // behind a closed gate.
    gate.Open();
    other->RebuildTexturesImmediately();
    EXPECT_EQ(1.0f, other->GetProceduralVector("colorA").g) << "the recorded change reached the worker";
}

TEST_F(ProceduralMaterials, OneUpdateUploadsAtMostFortyOneCompletedRequests)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    SubstanceSystem* system = SubstanceSystemInstance();
    // Completed requests are put in directly, without the kit, to have more of them than one frame
    // may upload.
    for (int i = 0; i < 45; ++i)
    {
        // Ownership passes to the system when the request is appended. The test does not delete
        // it.
        auto* request = new ProceduralGenerationRequest();
        request->material = material;
        ProceduralKitTextureRecord record{};
        record.width = 1, record.height = 1, record.mipCount = 1;
        // Taken from the system's own allocation callback, as the kit's real output would be. One
        // RGBA texel needs 4 bytes.
        record.pixels = SubstanceSystem::OnMalloc(nullptr, 4, 16);
        memset(record.pixels, 0x40, 4);
        request->outputs[TextureOf(material)] = record;
        system->AppendCompletedForTest(request);
    }
    system->Update(0);
    // 45 - 41 = 4 requests are left over and go up in the second frame, so a burst of results is
    // spread over frames.
    EXPECT_EQ(4u, system->CompletedCount());
    system->Update(0);
    EXPECT_EQ(0u, system->CompletedCount());
    EXPECT_TRUE(TextureOf(material)->HasBeenGenerated());
}

TEST_F(ProceduralMaterials, TheResourceRecordMarksProcessorsByUsage)
{
    // Usage 1 marks one processor, and usage 2 marks half of them but at least one if there are
    // any: 4 give two, 1 gives one, 0 gives none. Usage 3 and the unknown 7 mark all 32 entries,
    // whatever the processor count.
    const struct
    {
        int usage;
        int processors;
        uint32_t usedMask;
    } cases[] = {{1, 4, 0x1}, {2, 1, 0x1}, {2, 4, 0x3}, {2, 0, 0x0}, {3, 1, 0xFFFFFFFF}, {7, 4, 0xFFFFFFFF}};
    for (const auto& c : cases)
    {
        const ProceduralKitResources record = SubstanceSystem::MakeResources(c.usage, c.processors, 1234);
        // Viewed as bytes because the kit reads this record by position: bytes 4 to 35 carry one
        // mark per processor, 9 for used and 1 for not used, and the memory budget starts at byte
        // 68.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ((c.usedMask >> i) & 1 ? 9 : 1, bytes[4 + i]) << c.usage << "/" << c.processors << " #" << i;
        uint32_t budget;
        memcpy(&budget, bytes + 68, 4);
        EXPECT_EQ(1234u, budget);
        // The OR is 0 just when each of these bytes is 0. They lie around the two filled ranges,
        // up to the record's last byte, 87.
        EXPECT_EQ(0, bytes[0] | bytes[36] | bytes[67] | bytes[72] | bytes[87]);
    }
    static_assert(sizeof(ProceduralKitResources) == 88);
}

TEST_F(ProceduralMaterials, DestroyingAMaterialMidGenerationWaitsAndUploadsNothing)
{
    SubstanceArchive* archive = NewArchive(CheckerPackage());
    ProceduralMaterial* material = NewChecker(archive);
    material->RebuildTexturesImmediately();
    ProceduralTexture* texture = TextureOf(material);
    // The first generation served to link the material. Its upload is undone here, so a generated
    // state at the end could come just from the interrupted second one.
    texture->ResetUploadState();
    texture->ReleaseDeviceTexture();
    ComputeGate gate;
    ProceduralKitSetComputeHook(ComputeGate::Hook, &gate);
    material->RebuildTextures();
    SubstanceSystem* system = SubstanceSystemInstance();
    gate.RunFramesUntilEntered(*system, 1);
    // A second thread has to open the gate, since the main thread is about to block inside the
    // destruction until the compute ends.
    std::thread opener([&gate] { gate.Open(); });
    // Taken out first, or the fixture would destroy the material a second time.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), material));
    DestroyObjectNoChecks(material);
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        // The exit was counted before the destruction returned, so the worker had finished its
        // compute by the time the material was gone.
        EXPECT_EQ(1, gate.exited) << "the destruction waited for the generation";
    }
    opener.join();
    // The finished result was thrown away and not queued, so the Update below has nothing to
    // upload for a material that no longer exists.
    EXPECT_EQ(0u, system->CompletedCount());
    system->Update(0);
    EXPECT_NE(ProceduralTexture::kStateGenerated, texture->m_State);
}

TEST_F(ProceduralMaterials, AClonesFirstRebuildGivesItItsOwnTextures)
{
    ProceduralMaterial* source = NewChecker(NewArchive(CheckerPackage()));
    source->RebuildTexturesImmediately();
    ProceduralTexture* sourceTexture = TextureOf(source);
    ASSERT_TRUE(sourceTexture->HasBeenGenerated());
    // Puts the source texture back to a state without data, so that a generation into it by
    // mistake would show as a width of 32 at the end.
    sourceTexture->ResetUploadState();
    Shader* shader = NewShader("Shader \"Owner\" { }", false);
    auto* clone = static_cast<ProceduralMaterial*>(Qorta::Material::InstantiateForOwner(source, shader));
    ASSERT_NE(nullptr, clone);
    m_Objects.push_back(clone);
    EXPECT_EQ(ProceduralMaterial::kClassID, clone->DynamicClassID());
    // The clone starts with the source's texture and this flag. Its first rebuild uses the flag to
    // give it a texture of its own.
    EXPECT_NE(0u, clone->m_Flags & ProceduralMaterial::kCloneUninitialised);
    EXPECT_EQ(sourceTexture, TextureOf(clone)) << "shared until its first rebuild";
    clone->RebuildTexturesImmediately();
    ProceduralTexture* own = TextureOf(clone);
    ASSERT_NE(sourceTexture, own);
    // The rebuild made this texture, not New, so it has to be handed to the fixture for
    // destruction.
    m_Objects.push_back(own);
    EXPECT_EQ(clone, own->GetProceduralMaterial());
    EXPECT_TRUE(own->HasBeenGenerated());
    EXPECT_EQ(0, sourceTexture->ReadDataWidth()) << "the source's texture was not regenerated";
}

TEST_F(ProceduralMaterials, ALoadBatchWaitGeneratesItsMaterialsAndFillsTheProgress)
{
    SubstanceSystem* system = SubstanceSystemInstance();
    // Starts a new batch before the material is made, because a material takes over the batch
    // number current at its creation.
    system->IncrementLoadBatch();
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()), 2);
    EXPECT_EQ(system->GetLoadBatch(), material->m_LoadBatch);
    // Belonging to the batch is not enough to keep it open. Just a requested rebuild makes it
    // unfinished.
    EXPECT_TRUE(system->IsLoadBatchDone());
    material->RebuildTextures();
    EXPECT_FALSE(system->IsLoadBatchDone());
    float value = 0;
    // The wait fills the share of the progress it was given, here 0.5, so the value ends at 0.5
    // and not at 1.
    LoadProgress progress{&value, 0.5f, 0, 0};
    system->WaitForLoadBatch(&progress);
    EXPECT_TRUE(TextureOf(material)->HasBeenGenerated());
    EXPECT_FLOAT_EQ(0.5f, value);
    EXPECT_EQ(kTexFormatRGBA32, TextureOf(material)->GetScriptFormat()) << "behaviour 2 reports the uploaded format";
    material->m_LoadingBehavior = 3;
    // With the upload state reset and behaviour 3 there is no uploaded format to report, and the
    // answer changes to 60.
    TextureOf(material)->ResetUploadState();
    EXPECT_EQ(60, TextureOf(material)->GetScriptFormat());
}

TEST_F(ProceduralMaterials, ATextureReloadRegeneratesWhatWasUploaded)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    material->RebuildTexturesImmediately();
    ASSERT_TRUE(TextureOf(material)->HasBeenGenerated());
    // Reached through the registered slot, as the engine would call it, so this also covers the
    // registration made in SetUp.
    auto reload = Registered<ProceduralMaterialSlots>().ReloadProceduralTextures;
    ASSERT_NE(nullptr, reload);
    // The first flag drops the generated textures and the second, used below, brings them back.
    // The calls are separate so that the state in between can be checked.
    reload(true, false);
    EXPECT_EQ(0, TextureOf(material)->ReadDataWidth());
    EXPECT_EQ(ProceduralTexture::kStateNothing, TextureOf(material)->m_State) << "dropped";
    reload(false, true);
    material->RebuildTexturesImmediately();
    EXPECT_TRUE(TextureOf(material)->HasBeenGenerated());
    EXPECT_EQ(32, TextureOf(material)->ReadDataWidth());
}

// --- linking

TEST_F(ProceduralMaterials, OnePackageIsPushedOncePerPrototypeAndKeptDataIsReused)
{
    SubstanceArchive* archive = NewArchive(CheckerPackage());
    ProceduralMaterial* first = NewChecker(archive, 1, "a");
    ProceduralMaterial* second = NewChecker(archive, 1, "b");
    // Different prototype names let the two share one pushed package in the batch. They end up
    // with the same linked data, counted once for each.
    PackSubstances({first, second});
    ASSERT_NE(nullptr, first->GetKitHandle());
    EXPECT_EQ(first->m_LinkedData.load(), second->m_LinkedData.load());
    EXPECT_EQ(2, first->m_LinkedData.load()->referenceCount);
    EXPECT_FALSE(archive->m_Pushed) << "the batch state is cleared";
    // The same prototype twice pushes the package twice: UIDs get renamed.
    ProceduralMaterial* third = NewChecker(archive, 1, "c");
    ProceduralMaterial* fourth = NewChecker(archive, 1, "c");
    PackSubstances({third, fourth});
    ASSERT_NE(nullptr, third->GetKitHandle());
    // Both came from the same package, so equal identifiers would make the two materials change
    // each other's inputs. The indices differ too, as they count through the combined inputs of
    // the batch.
    EXPECT_NE(third->m_Inputs[1].linkedIdentifier, fourth->m_Inputs[1].linkedIdentifier);
    EXPECT_NE(third->m_Inputs[1].internalIndex, fourth->m_Inputs[1].internalIndex);
    // A material keeping its linked data reuses the archive's copy.
    ProceduralMaterial* kept = NewChecker(archive, 1, "kept");
    // Has to be set before packing: it makes the archive keep a copy of the linked data under the
    // prototype name.
    kept->m_Flags |= ProceduralMaterial::kKeepLinkedData;
    PackSubstances({kept});
    ASSERT_TRUE(archive->HasLinkedData("kept"));
    void* keptData = archive->GetLinkedData("kept");
    EXPECT_EQ(keptData, kept->m_LinkedData.load()->data);
    // Gives up the material's hold on the data, not the archive's copy. The next pack finds that
    // copy by name and arrives at the same address.
    kept->ReleaseLinkedData();
    PackSubstances({kept});
    ASSERT_NE(nullptr, kept->GetKitHandle());
    EXPECT_EQ(keptData, kept->m_LinkedData.load()->data);
}

TEST_F(ProceduralMaterials, ZeroIdentifiersAreRefreshedFromThePackageAlone)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    // Stands for a material stored without identifiers. The link fills them in again from the
    // package, so "$outputsize" gets 11 and "colorB" gets 13.
    for (SubstanceInput& input : material->m_Inputs)
        input.internalIdentifier = 0;
    PackSubstances({material});
    ASSERT_NE(nullptr, material->GetKitHandle());
    EXPECT_EQ(11u, material->m_Inputs[0].internalIdentifier);
    EXPECT_EQ(13u, material->m_Inputs[2].internalIdentifier);
}

TEST_F(ProceduralMaterials, ABatchWhoseOutputsAllFailMakesNoHandle)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    TextureOf(material)->SetPackageUID(999); // no such output: the declaration refuses it
    PackSubstances({material});
    // With its single output refused there is nothing to generate, so no handle may be made, and
    // the broken flag keeps later rebuilds away.
    EXPECT_EQ(nullptr, material->GetKitHandle());
    EXPECT_NE(0u, material->m_Flags & ProceduralMaterial::kBroken);
}

TEST_F(ProceduralMaterials, ABatchWhoseSelectionsAllFailMakesNoHandle)
{
    SubstanceArchive* archive = NewArchive(CheckerPackage());
    ProceduralMaterial* first = NewChecker(archive, 1, "a");
    ProceduralMaterial* second = NewChecker(archive, 1, "b");
    // The first selection call clears the selection; every one after it is refused.
    struct Refusals
    {
        int selections = 0;
        int handles = 0;
    } refusals;
    // The hook is asked about each kit operation and its answer becomes the result, which lets the
    // test refuse a call that would succeed otherwise.
    ProceduralKitSetFaultHook(
        [](void* data, int32_t operation) -> int32_t {
            Refusals& seen = *static_cast<Refusals*>(data);
            // Handle creations are counted but allowed. A count of 0 then shows that the batch
            // never tried one, not that one failed.
            if (operation == kProceduralKitOpHandleCreate)
                ++seen.handles;
            if (operation != kProceduralKitOpSelectOutputs)
                return kProceduralKitOK;
            // Compares the count from before the increase, so the first selection passes and the
            // second and third are refused.
            return seen.selections++ == 0 ? kProceduralKitOK : kProceduralKitUnknownUID;
        },
        &refusals);
    PackSubstances({first, second});
    // Removed before the checks, because the hook's data is a local of this test.
    ProceduralKitSetFaultHook(nullptr, nullptr);
    EXPECT_EQ(3, refusals.selections) << "one clear, then one refused selection per material";
    EXPECT_EQ(0, refusals.handles);
    for (ProceduralMaterial* material : {first, second})
    {
        EXPECT_EQ(nullptr, material->GetKitHandle());
        EXPECT_NE(0u, material->m_Flags & ProceduralMaterial::kBroken);
    }
    // The failed batch must still clear the archive's batch state, or a later batch would take the
    // package for already pushed.
    EXPECT_FALSE(archive->m_Pushed);
}

TEST_F(ProceduralMaterials, AnARGBTextureIsGeneratedInAlphaRedGreenBlueOrder)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    ProceduralTexture* texture = TextureOf(material);
    // Set directly and before packing, so the link already sees the format when it settles the
    // order of the channels.
    texture->m_DeviceFormat = kTexFormatARGB32;
    PackSubstances({material});
    ASSERT_NE(nullptr, material->GetKitHandle());
    material->SetReadable(true);
    material->RebuildTexturesImmediately();
    ASSERT_TRUE(texture->HasBeenGenerated());
    // One level of 32 x 32 texels with 4 bytes each, 4096 bytes.
    ASSERT_EQ(32u * 32 * 4, texture->m_BakedData.size());
    const uint8_t* first = texture->m_BakedData.data(); // texel (0, 0) is colour A
    // Colour A is opaque red, so the four bytes are 255, 255, 0, 0. In red-first order they would
    // be 255, 0, 0, 255.
    EXPECT_EQ(Byte(kColorA[3]), first[0]);
    EXPECT_EQ(Byte(kColorA[0]), first[1]);
    EXPECT_EQ(Byte(kColorA[1]), first[2]);
    EXPECT_EQ(Byte(kColorA[2]), first[3]);
}

// --- cache files and presets

TEST_F(ProceduralMaterials, CacheFilesRoundTripAndBadOnesAreRefused)
{
    // An array and not a string literal, since mkdtemp writes the chosen name over the X
    // characters.
    char folderTemplate[] = "/tmp/qorta-procedural-cacheXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folderTemplate));
    const std::string folder = folderTemplate;
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    ProceduralTexture* texture = TextureOf(material);
    std::vector<uint8_t> pixels(4 * 4 * 4);
    // The bytes run from 0 to 63, all different, so a shifted or shortened read would fail the
    // comparison below.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint8_t)i;
    ProceduralKitTextureRecord record{};
    record.pixels = pixels.data();
    record.width = 4, record.height = 4, record.mipCount = 1;
    uint8_t header[16];
    EncodeProceduralCacheHeader(record, 64, header);
    // Numbers are stored low byte first: width 4 at byte 4, height 4 at byte 6, one level at byte
    // 10 and the 64 bytes of pixels at byte 12.
    const uint8_t expectedHead[16] = {0, 0, 0, 0, 4, 0, 4, 0, 0, 0, 1, 0, 64, 0, 0, 0};
    EXPECT_EQ(0, memcmp(expectedHead, header, 16));
    // Files written by hand: the writer needs the bundle cache's room.
    const std::string path = folder + "/100.cache";
    auto writeFile = [&](const uint8_t* head, size_t pixelBytes) {
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(head, 1, 16, file);
        fwrite(pixels.data(), 1, pixelBytes, file);
        fclose(file);
    };
    uint8_t wide[16];
    memcpy(wide, header, 16);
    wide[4] = 64; // 64 x 4 texels cannot fit in 64 bytes
    const struct
    {
        const uint8_t* head;
        size_t pixelBytes;
        bool valid;
    } cases[] = {{header, 64, true}, {header, 63, false}, {wide, 64, false}};
    // A full file is accepted. One pixel byte too few is refused, and so is a width of 64 that
    // would need 64 x 4 x 4 = 1024 bytes. Both values of the last argument must agree on which
    // files are valid.
    for (const auto& c : cases)
    {
        writeFile(c.head, c.pixelBytes);
        ProceduralMaterial::Outputs outputs;
        EXPECT_EQ(c.valid, ReadProceduralCacheFile(folder, *texture, outputs, true)) << c.pixelBytes;
        EXPECT_EQ(c.valid, ReadProceduralCacheFile(folder, *texture, outputs, false)) << c.pixelBytes;
        if (c.valid)
        {
            ASSERT_EQ(1u, outputs.size());
            EXPECT_EQ(0, memcmp(pixels.data(), outputs[texture].pixels, 64));
        }
        // The pixels that were read belong to the caller and go back to the substance heap.
        for (auto& output : outputs)
            QORTA_FREE(kMemSubstance, output.second.pixels);
    }
    ProceduralMaterial::Outputs none;
    EXPECT_FALSE(ReadProceduralCacheFile("", *texture, none, true)) << "no folder, no cache";
    EXPECT_FALSE(WriteProceduralCacheFile("", *texture, record));
    DeleteAbsolutePath(folder);
    const uint8_t zeros[16] = {};
    EXPECT_EQ("0000000000000000", std::string(ProceduralCacheFolderName(zeros).c_str()));
    // The bytes are written as plain decimals without padding: 1, 255 and fourteen zeros make 18
    // characters, where sixteen single digits make 16.
    const uint8_t some[16] = {1, 255, 0};
    EXPECT_EQ("125500000000000000", std::string(ProceduralCacheFolderName(some).c_str()));
}

TEST_F(ProceduralMaterials, GeneratedTexturesAreCachedAndACorruptCacheFileIsDeleted)
{
    TemporaryFolder root;
    // The root is moved before the old bundle cache is destroyed, so the next access makes a cache
    // inside the temporary folder. The scan has to end before files are written there.
    DeviceContainer::SetRoot(root.Path());
    DestroySharedBundleCache();
    SharedBundleCacheInstance().Current().WaitForScan();
    SubstanceArchive* archive = NewArchive(CheckerPackage());
    ProceduralMaterial* writer = NewChecker(archive, 4);
    // The hash names the cache folder. With 7 first and zeros after it the name is
    // "7000000000000000", the 16 characters compared below.
    writer->m_Hash[0] = 7;
    writer->SetReadable(true);
    writer->RebuildTexturesImmediately();
    ASSERT_NE(0u, writer->m_Flags & ProceduralMaterial::kCacheWritten);
    const std::string folder = writer->CacheFolderPath().c_str();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ("7000000000000000", folder.substr(folder.size() - 16));
    const std::string file = folder + "/100.cache";
    std::string bytes;
    {
        EngineString contents;
        ASSERT_TRUE(ReadWholeFileToString(file, contents));
        bytes.assign(contents.data(), contents.size());
    }
    // The 16-byte head followed by one level of 32 x 32 RGBA texels, 4112 bytes in total.
    ASSERT_EQ(16u + 32 * 32 * 4, bytes.size());
    EXPECT_TRUE(writer->GetIsCachedDataAvailable());
    auto rewrite = [&](const std::string& content) {
        FILE* out = fopen(file.c_str(), "wb");
        fwrite(content.data(), 1, content.size(), out);
        fclose(out);
    };
    // The length is compared with what the head promises, so losing a single byte makes the file
    // unusable. The full content is put back afterwards for the reader.
    rewrite(bytes.substr(0, bytes.size() - 1));
    EXPECT_FALSE(writer->GetIsCachedDataAvailable()) << "one byte short";
    rewrite(bytes);

    // A second material of the same content loads its texture from the file.
    ProceduralMaterial* reader = NewChecker(archive, 4);
    // The same hash leads to the same folder and, with the same output UID, to the same file that
    // the first material wrote.
    reader->m_Hash[0] = 7;
    reader->SetReadable(true);
    // Installed after the writer has generated, so the count covers just the reader and the third
    // material.
    ProceduralKitSetComputeHook([](void* seen, ProceduralKitHandle*) { ++*static_cast<int*>(seen); }, &m_Computes);
    reader->RebuildTexturesImmediately();
    ASSERT_TRUE(TextureOf(reader)->HasBeenGenerated());
    EXPECT_EQ(0, m_Computes) << "nothing was computed";
    EXPECT_EQ(32, TextureOf(reader)->ReadDataWidth());

    // A head whose sides need more bytes than the file holds is deleted.
    std::string wide = bytes;
    // Raises the stored width from 32 to 64. That would need 64 x 32 x 4 = 8192 bytes of pixels,
    // while the file has 4096.
    wide[4] = (char)64;
    rewrite(wide);
    ProceduralMaterial* third = NewChecker(archive, 4);
    third->m_Hash[0] = 7;
    third->RebuildTexturesImmediately();
    EXPECT_TRUE(TextureOf(third)->HasBeenGenerated());
    EXPECT_EQ(1, m_Computes) << "generated instead";
    EngineString replaced;
    ASSERT_TRUE(ReadWholeFileToString(file, replaced));
    // The material generated the same texels again and cached them, so the file is once more byte
    // for byte what the writer produced.
    EXPECT_EQ(bytes, std::string(replaced.data(), replaced.size())) << "the corrupt file was deleted and written anew";
    ProceduralKitSetComputeHook(nullptr, nullptr);
    // Destroyed before the temporary folder goes away, so the shared cache does not keep pointing
    // into it.
    DestroySharedBundleCache();
}

TEST_F(ProceduralMaterials, PresetsRoundTripAndSkipMalformedLines)
{
    ProceduralMaterial* material = New<ProceduralMaterial>(ProceduralMaterial::kClassID);
    material->m_Inputs = {Input("$outputsize", 8, 1, 0, 5, 5), Input("level", 0, 2, 1, 0.1234567f),
                          Input("tint", 2, 3, 2, 0.5f, 0.25f, 1), Input("count", 4, 4, 3, 7),
                          Input("subtype", 4, 5, 4, 7)};
    const std::string preset = material->GetPreset().c_str();
    // Values are written with six significant digits, so 0.1234567 becomes 0.123457. The round
    // trip below compares with the shortened value for that reason.
    EXPECT_NE(std::string::npos, preset.find(" <presetinput identifier=\"level\" uid=\"2\" type=\"0\" value=\"0.123457\"/>\n"));
    EXPECT_NE(std::string::npos, preset.find("identifier=\"$outputsize\" uid=\"1\" type=\"8\" value=\"5,5\""));
    ASSERT_EQ(0u, preset.find("<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset pkgurl"));
    // Both values are moved away first. Otherwise SetPreset could do nothing and the checks after
    // it would still pass.
    material->SetProceduralFloat("count", 2);
    material->SetProceduralFloat("level", 0);
    EXPECT_TRUE(material->SetPreset(preset.c_str()));
    EXPECT_FLOAT_EQ(0.123457f, material->GetProceduralFloat("level"));
    EXPECT_EQ(7.0f, material->GetProceduralFloat("count"));
    // Each line tries one rule: the output size is not taken from a preset, "subtype" confuses the
    // search for the type, "tint" has an empty piece, and "count" states type 0 where the input
    // has 4. The call still returns true, since skipped lines do not count as a failure.
    const std::string edits = "<sbspresets formatversion=\"1.0\" count=\"1\">\n"
                              " <presetinput identifier=\"$outputsize\" uid=\"1\" type=\"8\" value=\"3,3\"/>\n"
                              " <presetinput identifier=\"subtype\" type=\"4\" value=\"1\"/>\n"
                              " <presetinput identifier=\"tint\" uid=\"3\" type=\"2\" value=\"0.75,,0.5\"/>\n"
                              " <presetinput identifier=\"count\" uid=\"4\" type=\"0\" value=\"9\"/>\n"
                              " </sbspreset>\n";
    EXPECT_TRUE(material->SetPreset(edits.c_str()));
    EXPECT_EQ(5.0f, material->GetProceduralVector("$outputsize").r);
    EXPECT_EQ(7.0f, material->GetProceduralFloat("subtype")) << "\"type\" inside the identifier is found first";
    EXPECT_EQ(7.0f, material->GetProceduralFloat("count")) << "a type other than the input's is skipped";
    const ColorRGBAf tint = material->GetProceduralVector("tint");
    EXPECT_EQ(0.75f, tint.r);
    EXPECT_EQ(0.0f, tint.g) << "an empty piece reads as 0";
    EXPECT_EQ(0.5f, tint.b);
    // A header without a single input line is not a preset, and the call says so.
    EXPECT_FALSE(material->SetPreset("<sbspresets>\n"));
    const struct
    {
        const char* line;
        const char* name;
        std::vector<std::string> values;
    } attributes[] = {
        {"<presetinput identifier=\"typeface\" type=\"0\"", "type", {}}, // "type" inside the identifier comes first
        {"value=\"1,2,\"", "value", {"1", "2"}},
        {"value=\"1,,2\"", "value", {"1", "", "2"}},
        {"value=\"", "value", {}},
    };
    for (const auto& a : attributes)
        EXPECT_EQ(a.values, ParsePresetAttribute(a.line, a.name)) << a.line;
}
} // namespace

// --- hostile cases

TEST_F(ProceduralMaterials, AMaterialOutlivingADestroyedTextureGeneratesWithoutIt)
{
    ProceduralMaterial* material = NewChecker(NewArchive(CheckerPackage()));
    material->RebuildTexturesImmediately();
    ProceduralTexture* texture = TextureOf(material);
    // The test destroys the texture itself, so the fixture must forget it first.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), texture));
    DestroyObjectNoChecks(texture);
    // The material's slot now resolves to null instead of a dangling pointer, and the rebuild
    // below has to cope with the empty slot.
    EXPECT_EQ(nullptr, TextureOf(material));
    material->SetProceduralVector("colorA", ColorRGBAf(0, 1, 1, 1));
    material->RebuildTexturesImmediately();
    // The request must come to an end even with no texture to fill, or the material would wait for
    // a result forever.
    EXPECT_FALSE(material->IsProcessing());
}

TEST_F(ProceduralMaterials, BakedBytesShorterThanTheirParametersAreNotUploaded)
{
    // A 2 x 2 RGBA level takes 16 bytes and a second level 4 more, so 20 suffice for two levels
    // and 19 do not. The 4096 x 4096 row would need 67108864 bytes and has 4. A negative side, no
    // levels, or 40 levels for a 2 x 2 image are refused even though enough bytes seem to be
    // there.
    const struct
    {
        int width, height, mips, format;
        size_t bytes;
        bool baked;
    } cases[] = {{2, 2, 1, kTexFormatRGBA32, 16, true},    {2, 2, 2, kTexFormatRGBA32, 20, true},
                 {2, 2, 2, kTexFormatRGBA32, 19, false},   {4096, 4096, 1, kTexFormatRGBA32, 4, false},
                 {-2, 2, 1, kTexFormatRGBA32, 16, false},  {2, 2, 0, kTexFormatRGBA32, 16, false},
                 {2, 2, 40, kTexFormatRGBA32, 1024, false}};
    for (const auto& c : cases)
    {
        ProceduralTexture* texture = New<ProceduralTexture>(ProceduralTexture::kClassID);
        texture->m_BakedParameters = ProceduralTextureParameters{c.width, c.height, c.mips, c.format};
        texture->m_BakedData.assign(c.bytes, 0x55);
        // Loading is where the parameters are held against the data. A refused texture shows the
        // placeholder and its bytes are left alone.
        texture->AwakeAfterLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(c.baked ? ProceduralTexture::kStateBaked : ProceduralTexture::kStatePlaceholder, texture->m_State)
            << c.width << "x" << c.height << " mips " << c.mips << " bytes " << c.bytes;
    }
}

TEST_F(ProceduralMaterials, AMaterialOutlivingItsArchiveIsBrokenRatherThanLinked)
{
    // One material is linked when the archive goes and the other has yet to be linked, so both
    // uses of the package are covered.
    SubstanceArchive* archive = NewArchive(CheckerPackage());
    ProceduralMaterial* linked = NewChecker(archive, 1, "linked");
    ProceduralMaterial* unlinked = NewChecker(archive, 1, "unlinked");
    linked->RebuildTexturesImmediately();
    ASSERT_NE(nullptr, linked->GetKitHandle());
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), archive));
    DestroyObjectNoChecks(archive);
    for (ProceduralMaterial* material : {linked, unlinked})
    {
        // Destroying the archive clears the plain pointer in each material that used it, linked or
        // not.
        EXPECT_EQ(nullptr, material->m_Package);
        // Drops the data linked earlier, so the rebuild has to link again and finds no package to
        // do it with.
        material->ReleaseLinkedData();
        material->RebuildTexturesImmediately();
        EXPECT_NE(0u, material->m_Flags & ProceduralMaterial::kBroken);
        EXPECT_FALSE(material->IsProcessing());
    }
}

// --- the worker and the main thread

// A cached material generating on the worker over and over while the main
// thread does what scripts do meanwhile (changes the processor usage, changes
// an input and asks for a rebuild, asks whether cached data is there, brings
// new materials that the worker links while their inputs keep changing) and a
// loading thread starts load batches that the main thread asks about. Run
// under the thread sanitizer, it must report nothing; the last generation
// shows the last colour.
class ProceduralMaterialConcurrency : public ProceduralMaterials
{
};

TEST_F(ProceduralMaterialConcurrency, SettingsChangeWhileAMaterialGenerates)
{
    TemporaryFolder root;
    DeviceContainer::SetRoot(root.Path());
    // The cache is made anew under the temporary root, so this test neither reads nor leaves files
    // elsewhere.
    DestroySharedBundleCache();
    SharedBundleCacheInstance().Current().WaitForScan();
    SubstanceArchive* archive = NewArchive(CheckerPackage());
    ProceduralMaterial* material = NewChecker(archive, 4, "generating");
    material->m_Hash[0] = 3;
    material->SetReadable(true);
    material->RebuildTexturesImmediately();
    ASSERT_NE(nullptr, material->GetKitHandle());
    std::vector<ProceduralMaterial*> arriving;
    // Two prototype names are shared by six materials, so the worker may meet the same prototype
    // twice in one batch and has to rename its identifiers.
    for (int i = 0; i < 6; ++i)
        arriving.push_back(NewChecker(archive, 1, i % 2 == 0 ? "arriving" : "arriving later"));
    SubstanceSystem* system = SubstanceSystemInstance();
    ProceduralKitSetComputeHook([](void* seen, ProceduralKitHandle*) { ++*static_cast<std::atomic<int>*>(seen); },
                                &m_Generations);
    std::atomic<bool> loading{true};
    // Does nothing but start batches and ask about them, so that the batch number changes while
    // the main thread and the worker use it.
    std::thread loader([&] {
        while (loading.load())
        {
            system->IncrementLoadBatch();
            system->IsLoadBatchDone();
            std::this_thread::yield();
        }
    });
    int answers = 0;
    for (int i = 0; i < 300; ++i)
    {
        // Runs through 0.0 to 0.9 again and again, so each frame asks for a colour that differs
        // from the one before.
        const float shade = float(i % 10) / 10.0f;
        material->SetProceduralVector("colorB", ColorRGBAf(shade, 0.0f, 1.0f, 1.0f));
        material->RebuildTextures();
        system->SetProcessorUsage(1 + i % 3);
        answers += system->IsLoadBatchDone() ? 1 : 0;
        answers += material->GetIsCachedDataAvailable() ? 1 : 0;
        // One new material every 40 frames, at i = 0, 40, up to 200. The bound leaves out 240 and
        // 280, for which there is no seventh or eighth material.
        if (i % 40 == 0 && size_t(i / 40) < arriving.size())
            arriving[size_t(i / 40)]->RebuildTextures();
        // Includes materials the worker may be linking at this moment, as well as those still
        // waiting for their first rebuild.
        for (ProceduralMaterial* other : arriving)
            other->SetProceduralVector("colorA", ColorRGBAf(shade, 1.0f, 0.0f, 1.0f));
        system->Update(0);
    }
    // The loader is stopped and joined before the final generation, because it uses the flag and
    // the system by reference.
    loading = false;
    loader.join();
    material->SetProceduralVector("colorB", ColorRGBAf(kColorC[0], kColorC[1], kColorC[2], kColorC[3]));
    // Waits for the last colour to be generated. The requests before it may have been merged,
    // which is why the count below is checked against 1 and not against 300.
    material->RebuildTexturesImmediately();
    ProceduralKitSetComputeHook(nullptr, nullptr);
    EXPECT_GT(m_Generations.load(), 1);
    std::vector<ColorRGBA32> pixels(32 * 32);
    ASSERT_EQ(32 * 32, TextureOf(material)->GetPixels32(pixels.data(), (int)pixels.size()));
    // Makes sure that texel 16 of the first row lies in a colour B cell, so the checks below look
    // at the colour that was changed last.
    ASSERT_FALSE(CheckerTexelIsA(16, 0, 32, 32));
    EXPECT_EQ(Byte(kColorC[1]), pixels[16].g) << "the last colour reached the texture";
    EXPECT_EQ(Byte(kColorC[2]), pixels[16].b);
    EXPECT_EQ(Byte(kColorC[3]), pixels[16].a);
    (void)answers;
    DestroySharedBundleCache();
}
