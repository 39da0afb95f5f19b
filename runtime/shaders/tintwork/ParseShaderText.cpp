// The parse entry and the state the scanner and the grammar's actions share
// while one text is parsed.
#include "runtime/shaders/tintwork/ParseShaderText.h"

#include "runtime/core/memory/StackAllocator.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/shaders/tintwork/DefaultRenderState.h"
#include "runtime/shaders/tintwork/TintworkParseState.h"

#include <climits>
#include <cstring>
#include <vector>

namespace Tintwork
{
namespace ParseState
{
int gRendererKind = 0;
ShaderErrors* gErrors = nullptr;
ParserShader* gShader = nullptr;
std::deque<ParserScope*> gScopes;
StackAllocator* gStrings = nullptr;
ParserSubProgramList* gPrograms[kParserProgramSlotCount] = {};
bool gSkipSubProgram = false;
ParseScratch* gScratch = nullptr;
} // namespace ParseState

const char* gScanBufferBegin = nullptr;
const char* gScanBufferEnd = nullptr;

namespace ParseState
{

ParseScratch::~ParseScratch()
{
    for (char* text : keywords)
        FreeText(text);
}

namespace
{
// Popped scopes wait here for the next push of the same parse: assigning over
// one reuses its tag nodes and name buffer instead of allocating new ones.
std::vector<ParserScope*> gSpareScopes;

void DeleteSpareScopes()
{
    for (ParserScope* scope : gSpareScopes)
        delete scope;
    std::vector<ParserScope*>().swap(gSpareScopes);
}
} // namespace

void PushScopeCopy()
{
    const ParserScope& top = *gScopes.back();
    if (gSpareScopes.empty())
    {
        gScopes.push_back(new ParserScope(top));
        return;
    }
    ParserScope* scope = gSpareScopes.back();
    gSpareScopes.pop_back();
    *scope = top;
    gScopes.push_back(scope);
}

void PopScope()
{
    gSpareScopes.push_back(gScopes.back());
    gScopes.pop_back();
}

void ClearPrograms()
{
    for (ParserSubProgramList*& slot : gPrograms)
    {
        delete slot;
        slot = nullptr;
    }
}

void ReportParseError(const char* message)
{
    gErrors->AddError(FormatToString("Parse error: %s", message).c_str(), CurrentLine(), false, false);
}

char* CopyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(gStrings->Allocate(length + 1, 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void FreeText(char* text)
{
    if (text != nullptr && !IsScanBufferText(text))
        gStrings->Deallocate(text);
}
} // namespace ParseState

namespace
{
const size_t kTempStringsSize = 32768;

// The renderer kinds' platform words; "gles " and "glesdesktop " end with a
// blank so that the one is not found inside the other.
const char* PlatformWord(int rendererKind)
{
    switch (rendererKind)
    {
        case 0: return "opengl";
        case 1: return "d3d9";
        case 2: return "d3d11";
        case 3: return "ps3";
        case 6: return "xbox360";
        case 8: return "gles ";
        case 9: return "flash";
        case 10: return "glesdesktop ";
        case 12: return "psp2";
        case 13: return "ps4";
        case 14: return "xboxone";
        default: return nullptr;
    }
}

// The texts' stack of the parse. One is kept from parse to parse while it
// comes back empty (every text is freed by the action that takes it, or by
// the parser's clean-up after a failed parse): a new one would take its
// 32 KB from the C heap on every parse, and the first large request after
// the previous tree's frees makes the heap merge all of them there and then.
StackAllocator* gKeptStrings = nullptr;

StackAllocator* TakeStringAllocator()
{
    StackAllocator* strings =
        gKeptStrings != nullptr ? gKeptStrings : new StackAllocator(kTempStringsSize, "ALLOC_TEMP_STRINGS");
    gKeptStrings = nullptr;
    return strings;
}

void ReturnStringAllocator(StackAllocator* strings)
{
    if (strings->IsEmpty())
        gKeptStrings = strings;
    else
        delete strings;
}

EngineString& ShaderNameBuffer()
{
    static EngineString* buffer = new EngineString();
    return *buffer;
}
} // namespace

void SetCurrentShaderName(const char* name)
{
    EngineString& buffer = ShaderNameBuffer();
    if (buffer.capacity() < 99)
        buffer.reserve(99);
    buffer.assign(name);
    SetCurrentLoadingShaderName(buffer.c_str());
}

bool ProgramBlockSkippedForRenderer(int rendererKind, const char* platformText)
{
    const char* word = PlatformWord(rendererKind);
    if (platformText == nullptr || word == nullptr)
        return false;
    return std::strstr(platformText, word) == nullptr;
}

ParserShader* ParseShaderText(const char* text, size_t length, int rendererKind, ShaderErrors& errors)
{
    using namespace ParseState;
    if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    // The scanner counts its input in ints and adds two end bytes: a longer
    // text would wrap to a few bytes at its front and parse as those.
    if (length > size_t(INT_MAX) - 2)
    {
        SetCurrentShaderName("");
        errors.AddError("Parse error: text too long", 0, false, false);
        return nullptr;
    }
    gRendererKind = rendererKind;

    ParserScope* defaults = new ParserScope;
    SetDefaultRenderState(*defaults);
    gScopes.push_back(defaults);

    SetCurrentShaderName("");
    gErrors = &errors;
    ParserShader* shader = new ParserShader;
    gShader = shader;
    ParseTreeArena::SetCurrent(&shader->arena);
    ClearPrograms();
    gSkipSubProgram = false;

    StackAllocator* strings = TakeStringAllocator();
    gStrings = strings;

    int result;
    {
        // On the stack: its name tables (over 10 KB), taken from the C heap on
        // every parse, made the heap merge the previous tree's freed blocks.
        ParseScratch scratch;
        gScratch = &scratch;
        result = BeginScan(text, length) ? RunShaderParser() : 1;

        // A failed parse may leave the slots of an unfinished pass filled.
        // Texts still held point into the scanner's buffer: they go (with
        // the scratch lists) before it does.
        ClearPrograms();
        gSkipSubProgram = false;
        gScratch = nullptr;
    }
    EndScan();
    gStrings = nullptr;
    ReturnStringAllocator(strings);
    gErrors = nullptr;
    gShader = nullptr;
    ParseTreeArena::SetCurrent(nullptr);

    while (!gScopes.empty())
        PopScope();
    std::deque<ParserScope*>().swap(gScopes);
    DeleteSpareScopes();

    if (result != 0)
    {
        delete shader;
        return nullptr;
    }
    return shader;
}
} // namespace Tintwork
