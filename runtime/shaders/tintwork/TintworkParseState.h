// What the scanner, the grammar's actions and the parse entry share while one
// text is parsed. One parse at a time: none of this is re-entrant.
#pragma once

#include "runtime/gfx/VertexChannel.h"
#include "runtime/shaders/tintwork/ParserShader.h"

#include <bitset>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class StackAllocator;
namespace Tintwork
{
class ShaderErrors;
}

namespace Tintwork
{
namespace ParseState
{
extern int gRendererKind;
extern ShaderErrors* gErrors;
extern ParserShader* gShader;
// The bottom is the default scope; blocks push a copy of the top.
extern std::deque<ParserScope*> gScopes;
// Identifier texts live here until the action that takes them frees them
// (FreeText, which passes over texts in the scanner's buffer).
extern StackAllocator* gStrings;
// The program slots of the pass being read, indexed by ParserProgramKind.
extern ParserSubProgramList* gPrograms[kParserProgramSlotCount];
// Set while the subprogram being read is for another platform.
extern bool gSkipSubProgram;

// Values of the names met in one parse (property indices, tag ids): a text
// seen before gives its value without the process-wide tables and their
// lock. Those tables never renumber a name, so the copy cannot go stale
// within a parse.
template <uint32_t kSize = 256> // a power of two; half of it is filled at most
class ParseNameCache
{
public:
    template <class Lookup>
    int Find(const char* text, Lookup lookup)
    {
        uint32_t hash = 2166136261u;
        size_t length = 0;
        for (; text[length] != '\0'; ++length)
            hash = (hash ^ uint8_t(text[length])) * 16777619u;
        uint32_t i = hash & (kSize - 1);
        for (; m_Entries[i].used; i = (i + 1) & (kSize - 1))
        {
            const Entry& e = m_Entries[i];
            if (e.hash == hash && e.length == length && std::memcmp(m_Texts.data() + e.offset, text, length) == 0)
                return e.value;
        }
        const int value = lookup(text);
        if (m_Count < kSize / 2)
        {
            m_Entries[i] = Entry{true, hash, uint32_t(m_Texts.size()), uint32_t(length), value};
            m_Texts.append(text, length);
            ++m_Count;
        }
        return value;
    }

private:
    struct Entry
    {
        bool used;
        uint32_t hash;
        uint32_t offset; // in m_Texts
        uint32_t length;
        int value;
    };
    Entry m_Entries[kSize] = {};
    uint32_t m_Count = 0;
    std::string m_Texts;
};

// Lists that rules fill while their block is read. A list rule's value is
// the index where its entries start; the rule that closes the block moves
// them out (into a tree vector of their exact size) and drops them, so one
// set of buffers serves every block of a parse. What a failed parse leaves
// here goes with the parse.
struct ParseScratch
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    std::vector<ParserTextureStage> stages;
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
    // Parameters of the subprogram being read: vectors and matrices of its
    // own lists or of its last constant buffer (moved out when the next
    // buffer begins and when the subprogram ends), and its textures.
    std::vector<ParserVectorParam> vectorParams;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<std::pair<int, int>> tags; // tag id, value id; a later key replaces an earlier one
    std::vector<char*> keywords;           // texts from gStrings
    ParserChannelBindings bindings;        // of the "BindChannels" block being read
    std::vector<VectorValue> vectors;      // colours and vector literals on the parser's stack
    ParseNameCache<> propertyNames;
    ParseNameCache<> tagIDs;
    ParseNameCache<32> channels; // source channels of "Bind" names
    // Invalid "Bind" pairs already reported, by (source + 1) * 29 + target:
    // the error list keeps one record of the same message anyway.
    std::bitset<(kShaderChannelCount + 1) * kParserChannelTargetCount> reportedBindings;

    ~ParseScratch();
};
extern ParseScratch* gScratch;

inline ParserScope* TopScope() { return gScopes.back(); }
void PushScopeCopy();
void PopScope();
void ClearPrograms();
// "Parse error: <message>" as an error at the scanner's line.
void ReportParseError(const char* message);
char* CopyText(const char* text, size_t length);
void FreeText(char* text);
} // namespace ParseState

// The scanner over one text at a time (the generated scanner underneath).
// BeginScan copies the text (with two NUL bytes behind it) and starts at line
// 1 in the initial condition; NextToken returns 0 at the end of the input.
// The texts of strings and brackets are ended in place in that copy and live
// until EndScan; identifiers are copied into gStrings. A text whose copy
// cannot be had is reported as a parse error and nothing is scanned (false);
// EndScan is still called.
bool BeginScan(const char* text, size_t length);
int NextToken();
void EndScan();
int CurrentLine();
// The scanner's copy of the text while a scan runs (else null).
extern const char* gScanBufferBegin;
extern const char* gScanBufferEnd;
// True for a token text that lies in the scanner's copy of the text.
inline bool IsScanBufferText(const char* text) { return text >= gScanBufferBegin && text < gScanBufferEnd; }
// The grammar's name of a token kind, for tests and diagnostics.
const char* TokenKindName(int token);
// Runs the generated parser over the scanner: 0 parsed, 1 syntax error, 2 memory exhausted.
int RunShaderParser();
} // namespace Tintwork

namespace Tintwork
{
// The grammar's name of the token and its value ("NUMBER 0.5", "IDENTIFIER e5",
// "CULL_VALUE 2", "'{'"); frees the token's text.
std::string TakeTokenDescription(int token);
}
