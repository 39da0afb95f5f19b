// Font.GetCharacterInfo from C# for the 1,000 characters of a text the font
// has rendered (the UI kit's per-frame text path), against the engine's own
// lookup, rectangles and advance for the same characters: the difference is
// the binding. A counter reports the managed bytes that ten passes allocate.
// A second benchmark repeats a text generator's populate with the text and
// settings of its last layout: no native layout, no managed bytes.
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextGenerator.h"
#include "runtime/text/FontFaces.h"
#include "runtime/text/TextRegistrations.h"
#include "Classes/SystemFontCatalogue.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kCharacters = 1000;
const int kSize = 18;

// Calls a static method, found by name and argument count. A missing method, a thrown exception
// and a method that returns null all come back as nullptr, so a caller can only tell that there is
// no result. A value type such as int comes back boxed and must be unboxed.
MonoObject* Invoke(MonoClass* klass, const char* name, void** arguments, int count)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, name, count);
    MonoObject* exception = nullptr;
    MonoObject* result = method != nullptr ? mono_runtime_invoke(method, nullptr, arguments, &exception) : nullptr;
    return exception == nullptr ? result : nullptr;
}

// Goes through BenchFixtureMethod on every call, so that cost is part of the script side's time,
// once per pass and not once per character.
int InvokeInt(MonoClass* klass, const char* name, int argument)
{
    return CallBenchInt(BenchFixtureMethod(klass, name), argument);
}

// A text of 1,000 characters over the printable ASCII range and some Latin-1
// letters, as a UI label's might be.
std::vector<uint16_t> BenchText()
{
    // Every third character is 0xC0 to 0xFF, the others 0x21 to 0x7E: i = 0, 1, 2 give 0x21, 0x22,
    // 0xC2, and i = 94 starts again at 0x21. The 1,000 characters thus hold 158 different ones.
    // The result is the same on each call, which lets the benchmark look up exactly what
    // StartWorld had rendered.
    std::vector<uint16_t> text;
    for (int i = 0; i < kCharacters; ++i)
        text.push_back(i % 3 == 2 ? uint16_t(0xC0 + i % 64) : uint16_t(0x21 + i % 94));
    return text;
}

// Set by StartWorld and used unchecked by NativeLookups, so StartWorld must have succeeded before
// any native pass.
Font* g_Font = nullptr;

MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        // The font and its texture are created by class ID further down, so their classes are
        // registered, and the registration finished, before that.
        RegisterClass_NamedObject();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_Font();
        FinishBenchClassRegistration();
        SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());

        std::ifstream file(kDejaVuSans, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A file that cannot be opened also reads as no bytes, so a machine without this font ends
        // here and the benchmarks are skipped.
        if (bytes.empty())
            return nullptr;
        g_Font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
        g_Font->ResetToDefaults();
        g_Font->SetConvertCase(kDynamicFontConvertCase);
        g_Font->SetFontSize(kSize);
        g_Font->SetFontData(Font::FontData(bytes.begin(), bytes.end()));
        g_Font->SetTexture(PPtr<Texture>(static_cast<Texture*>(
            Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault))));
        // Comes after the size, data and texture are set, so that the font wakes with all of them
        // in place.
        g_Font->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const std::vector<uint16_t> text = BenchText();
        // Uses the same size and style 0 as the lookups; characters requested at another size or
        // style would not serve them.
        g_Font->RequestCharacters(text.data(), (int)text.size(), kSize, 0, nullptr, 0);

        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("fontbench")))
            return nullptr;
        MonoManager* manager = LoadBenchFixtureAssembly("FontBenchFixture.dll");
        MonoClass* candidate = manager->FindClass("FontBenchFixture.dll", "FontBench", "Fixture");
        if (candidate == nullptr)
            return nullptr;
        MonoString* managedText = mono_string_new_utf16(
            mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()), (int32_t)text.size());
        int size = kSize;
        // mono_runtime_invoke takes reference arguments as the object pointers themselves but
        // value types by address, hence &size beside the plain wrapper and string.
        void* arguments[] = {GetOrCreateManagedWrapper(g_Font), managedText, &size};
        MonoObject* result = Invoke(candidate, "Use", arguments, 3);
        // Anything but a returned 1 gives up the whole world, so that no benchmark times lookups
        // that miss.
        if (result == nullptr || *static_cast<int*>(mono_object_unbox(result)) != 1)
        {
            fprintf(stderr, "the managed lookup did not find every requested character\n");
            return nullptr;
        }
        return candidate;
    });
}

int NativeLookups(const std::vector<uint16_t>& text)
{
    // Both the count and the summed widths are consumed, the sum here and the count by the caller,
    // so the compiler cannot drop the lookups as unused work.
    int found = 0;
    float width = 0.0f;
    for (uint16_t ch : text)
    {
        if (!g_Font->LookupCharacter(ch, kSize, 0))
            continue;
        Rectf vert, uv;
        bool flipped = false;
        g_Font->GetCharacterRects(ch, kSize, 0, vert, uv, flipped);
        width += g_Font->GetCharacterAdvance(ch, kSize, 0) + vert.width + uv.x;
        ++found;
    }
    benchmark::DoNotOptimize(width);
    return found;
}

// Passes over the 1,000 characters alternate between C# and native; the
// counter is the ratio of the medians.
void BM_ScriptGetCharacterInfoOverNative(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime, the font file or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    const std::vector<uint16_t> text = BenchText();
    // The first function's times land in times.first and the second's in times.second; swapping
    // the two would turn the ratio upside down.
    BenchTurnTimes times = TimeInTurn<false>(
        state, [&] { benchmark::DoNotOptimize(InvokeInt(fixture, "Lookup", 1)); },
        [&] { benchmark::DoNotOptimize(NativeLookups(text)); });
    const double s = BenchMedian(times.first), n = BenchMedian(times.second);
    state.counters["script_us_per_1000"] = s * 1e6;
    state.counters["native_us_per_1000"] = n * 1e6;
    state.counters["ratio"] = n > 0 ? s / n : 0;
    // Taken after the timed passes, so first-call allocations are over by then and the collector's
    // work for this count stays out of the medians.
    state.counters["managed_bytes_per_10_passes"] = InvokeInt(fixture, "BytesPerTenPasses", 0);
    state.SetLabel("target ratio <= 2, 0 managed bytes");
}
BENCHMARK(BM_ScriptGetCharacterInfoOverNative)->Unit(benchmark::kMillisecond)->Iterations(51);
// The native record of the fixture's generator, laid out once.
TextGenerator* PreparedGeneratorRecord(MonoClass* fixture)
{
    // The fixture method takes one int, and Invoke finds methods by argument count, so a dummy has
    // to be passed.
    int unused = 0;
    void* arguments[] = {&unused};
    MonoObject* generator = Invoke(fixture, "PrepareGenerator", arguments, 1);
    if (generator == nullptr)
        return nullptr;
    // The native record's address is read out of the managed object's own m_Ptr field. If the
    // field is missing, record stays null and the caller skips. The record belongs to the
    // generator; nothing here frees it.
    MonoClassField* handle = mono_class_get_field_from_name(mono_object_get_class(generator), "m_Ptr");
    void* record = nullptr;
    if (handle != nullptr)
        mono_field_get_value(generator, handle, &record);
    return static_cast<TextGenerator*>(record);
}

// 1,000 populates from C# with an equal copy of the last text and the same
// settings. The record's vertex count is overwritten with a mark first: any
// native layout in between would replace it.
void BM_ScriptPopulateIfChangedUnchanged(benchmark::State& state)
{
    MonoClass* fixture = StartWorld();
    TextGenerator* record = fixture != nullptr ? PreparedGeneratorRecord(fixture) : nullptr;
    if (record == nullptr)
    {
        state.SkipWithError("the managed runtime, the font file or the benchmark's fixture are not available");
        return;
    }
    // A negative number, which no layout could leave as a vertex count. If it is still there after
    // the loop the counter is 0; any other value, say 24, makes it 1.
    const int32_t kMark = -12345;
    const int32_t laidOut = record->vertexCount;
    record->vertexCount = kMark;
    for (auto _ : state)
        benchmark::DoNotOptimize(InvokeInt(fixture, "PopulateUnchanged", 1000));
    // Read before the byte count below runs, so it covers the timed loop only.
    state.counters["native_layouts_seen"] = record->vertexCount != kMark ? 1 : 0;
    state.counters["managed_bytes_per_1000"] = InvokeInt(fixture, "BytesPerUnchangedPopulates", 1000);
    // Puts the real count back, so the record matches its last layout again for whoever uses it
    // next.
    record->vertexCount = laidOut;
    state.SetLabel("target: no native layout, 0 managed bytes");
}
// One iteration is 1,000 populates, so a reported 150 microseconds means 150 nanoseconds each.
BENCHMARK(BM_ScriptPopulateIfChangedUnchanged)->Unit(benchmark::kMicrosecond)->Iterations(201);

// The system fonts' family map over a device font tree of 40 files (DejaVu
// copies), 20 under names the running system's catalogue lists: the font
// layer's list build (folders listed, catalogued files answered from the
// catalogue, the others read by FreeType) against FreeType opening every
// file and face. The catalogue is built once for all runs.
constexpr int kFontFiles = 40;
// Counts over the whole process and is never reset, so readers compare two readings.
int g_CatalogueBuilds = 0;

// Built once in the constructor. Any failure returns early and leaves ready false, so files is
// complete only when ready is true.
struct SystemFontTree
{
    std::string root;
    std::vector<std::string> files;
    bool ready = false;

    SystemFontTree()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qorta-bench-fonts-XXXXXX";
        if (mkdtemp(pattern) == nullptr || !std::filesystem::exists(kDejaVuSans))
            return;
        root = pattern;
        const std::vector<std::string> folders = {"Cache", "AppFonts", "Core", "Extra"};
        const char* const catalogued[] = {"HelveticaNeue.ttc", "ArialBoldItalic.ttf", "Kohinoor.ttc",
                                          "Cochin.ttc", "Symbol.ttf"};
        for (const std::string& folder : folders)
            std::filesystem::create_directories(root + "/System/Library/Fonts/" + folder);
        for (int i = 0; i < kFontFiles; ++i)
        {
            const std::string& folder = folders[size_t(i) % folders.size()];
            // i % 4 picks the folder and i / 4 the name, so each listed name appears once in each
            // folder: i = 0 to 3 are HelveticaNeue.ttc in all four, i = 19 is Symbol.ttf in Extra.
            // From i = 20 the names are Plain20.ttf and up, so no path repeats.
            const std::string name = i < kFontFiles / 2 ? catalogued[(i / 4) % 5] : "Plain" + std::to_string(i) + ".ttf";
            const std::string path = root + "/System/Library/Fonts/" + folder + "/" + name;
            std::error_code error;
            std::filesystem::copy_file(kDejaVuSans, path, std::filesystem::copy_options::overwrite_existing, error);
            if (error)
                return;
            files.push_back(path);
        }
        ready = true;
    }
};

SystemFontTree& FontTree()
{
    static SystemFontTree* tree = new SystemFontTree();
    return *tree;
}

// Changes process-wide state, so each success must be paired with LeaveFontTree. On false nothing
// has been changed yet and the caller just returns.
bool EnterFontTree(benchmark::State& state)
{
    SystemFontTree& tree = FontTree();
    if (!tree.ready)
    {
        state.SkipWithError("no DejaVu Sans or no temporary folder");
        return false;
    }
    DeviceSystem::SetSystemVersion("8.2");
    SetSystemVersionFlags();
    DeviceContainer::SetRoot(tree.root);
    FontSystem::Initialize();
    // Wraps the real catalogue build to count how often the font layer asks for it.
    Registered<TextSlots>().FillFontCatalogue = [](FontCatalogueTable& catalogue) {
        ++g_CatalogueBuilds;
        SystemFontMap::Build(catalogue);
    };
    return true;
}

void LeaveFontTree()
{
    // Drops the map made from the temporary tree, so later code does not get its families.
    ForgetOsFontMap();
    Registered<TextSlots>().FillFontCatalogue = nullptr;
    DeviceContainer::SetRoot("");
    DeviceSystem::SetSystemVersion("");
    SetSystemVersionFlags();
}

void BuildFamilyMap()
{
    // Without this, a pass would time reading the map already made and not building it.
    ForgetOsFontMap();
    benchmark::DoNotOptimize(GetOsFontMap().size());
}

// The same files, every face opened by FreeType and its names read.
void OpenEveryFace(FT_Library library, const std::vector<std::string>& files)
{
    for (const std::string& path : files)
    {
        // The face count is known only once a face is open: start with 1, then take num_faces from
        // the file. A collection of three sets 3 at j = 0 and goes on to 1 and 2. A file that
        // fails to open ends only its own loop.
        FT_Long faces = 1;
        for (FT_Long j = 0; j < faces; ++j)
        {
            FT_Face face = nullptr;
            if (FT_New_Face(library, path.c_str(), j, &face) != 0)
                break;
            faces = face->num_faces;
            benchmark::DoNotOptimize(face->family_name);
            benchmark::DoNotOptimize(face->style_name);
            FT_Done_Face(face);
        }
    }
}

void BM_SystemFontListOverFreeType(benchmark::State& state)
{
    if (!EnterFontTree(state))
        return;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        // The font tree was entered above, so this early return has to undo it too.
        LeaveFontTree();
        state.SkipWithError("FreeType did not start");
        return;
    }
    const std::vector<std::string>& files = FontTree().files;
    // This first build may fill the catalogue, so the count is read after it. The second build and
    // the FreeType pass then warm both sides before timing.
    BuildFamilyMap();
    const int buildsBefore = g_CatalogueBuilds;
    BuildFamilyMap();
    OpenEveryFace(library, files);
    BenchTurnTimes times = TimeInTurn<false>(state, [] { BuildFamilyMap(); }, [&] { OpenEveryFace(library, files); });
    const double list = BenchMedian(times.first), raw = BenchMedian(times.second);
    state.counters["list us"] = list * 1e6;
    state.counters["FreeType us"] = raw * 1e6;
    state.counters["list / FreeType"] = raw > 0 ? list / raw : 0;
    state.counters["catalogue builds after the first"] = double(g_CatalogueBuilds - buildsBefore);
    // Has to be read before LeaveFontTree, which forgets the map.
    state.counters["families"] = double(GetOsFontMap().size());
    state.SetLabel("target: list / FreeType <= 0.6, the catalogue built once");
    FT_Done_FreeType(library);
    LeaveFontTree();
}
BENCHMARK(BM_SystemFontListOverFreeType)->Unit(benchmark::kMicrosecond)->Iterations(201);
} // namespace
