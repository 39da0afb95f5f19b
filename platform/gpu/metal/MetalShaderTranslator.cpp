// Metal source to OpenGL ES 3.00. The text is cut into tokens, the top
// level is parsed (structs, helper functions, entry points with their
// bound parameters) and bodies are rewritten token by token: Metal types
// become GLSL types, sample calls become texture(), every name the source
// declares gets an "m" in front (so no source name can shadow a GLSL
// built-in or meet the "q_" names the translation adds). Whatever the
// rewrite does not know is refused with its line; whatever it passes, Mesa
// still compiles before the library is made (MetalStates.cpp), with #line
// marks so its complaints name the Metal line.
#include "platform/gpu/metal/MetalShaderTranslator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

// Builds the GLSL uniform block name for one buffer slot, so vertex buffer 2 is "q_vbuf2" and
// fragment buffer 2 is "q_fbuf2". The stage is part of the name because both shaders may end up in
// one GL program, where equal block names would have to mean the same block. TranslateEntry
// declares its blocks under this name and appends "_w" for the word array inside.
std::string MetalShaderBlockName(MTLFunctionType type, uint32_t index)
{
    return (type == MTLFunctionTypeVertex ? "q_vbuf" : "q_fbuf") + std::to_string(index);
}

// Same scheme for textures: fragment texture 0 is "q_ftex0". TranslateEntry declares the sampler
// uniform with it and TranslateBody writes it into the texture() calls, so both have to go through
// this function to agree.
std::string MetalShaderTextureName(MTLFunctionType type, uint32_t index)
{
    return (type == MTLFunctionTypeVertex ? "q_vtex" : "q_ftex") + std::to_string(index);
}

namespace
{
// Thrown inside the translator only; TranslateMetalSource turns it into the
// result's line and text.
struct Refusal
{
    // Line in the Metal text, counted from 1. TranslateMetalSource raises anything below 1 to 1.
    int line;
    std::string text;
};

// Being [[noreturn]], it lets callers end a branch with a refusal and return nothing afterwards,
// as the default case of the scalar reader in EmitUnpack does.
[[noreturn]] void Refuse(int line, const std::string& text) { throw Refusal{line, text}; }

// Keywords and type names have no kind of their own. They arrive as Ident and the parser tells
// them apart by their text.
enum class TokKind
{
    Ident,
    Number,
    Punct,
    End
};

struct Token
{
    // End marks the final token, whose text is empty.
    TokKind kind;
    // For a Number this is already the GLSL spelling, not the source spelling: "1.0f" is stored as
    // "1.0" and ".5" as "0.5".
    std::string text;
    int line;
};

// Limits that keep hostile text cheap: the fuzzer feeds anything.
constexpr size_t kMaxSourceBytes = 1 << 20;
// Applies twice: to the braces ParseFunction counts while it looks for the end of a body, and to
// round, square and curly brackets together in TranslateBody.
constexpr int kMaxNesting = 64;
// The GLSL made from one text: every entry point repeats the structs, the
// helpers and the unpacking of its constants, so a short text could
// otherwise ask for gigabytes.
constexpr size_t kMaxOutputBytes = 8 << 20;

// Walks the text once and cuts it into tokens, dropping blanks, comments and the accepted
// preprocessor lines. The list ends in one End token, which Peek and Next depend on to stay inside
// the vector. Text it can't read is refused on the spot.
std::vector<Token> Tokenize(const std::string& src)
{
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    bool lineStart = true;
    const size_t n = src.size();
    while (i < n)
    {
        const char c = src[i];
        if (c == '\n')
        {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
        {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && src[i + 1] == '/')
        {
            while (i < n && src[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && src[i + 1] == '*')
        {
            // Remembers where the comment opened, because by the time the end of the text is
            // reached the line counter has moved on and would point at the last line.
            const int startLine = line;
            i += 2;
            while (i + 1 < n && !(src[i] == '*' && src[i + 1] == '/'))
            {
                if (src[i] == '\n')
                    ++line;
                ++i;
            }
            if (i + 1 >= n)
                Refuse(startLine, "a comment that is never closed");
            i += 2;
            continue;
        }
        if (c == '#')
        {
            if (!lineStart)
                Refuse(line, "'#' inside a line");
            size_t end = src.find('\n', i);
            if (end == std::string::npos)
                end = n;
            std::string directive = src.substr(i, end - i);
            while (!directive.empty() && (directive.back() == '\r' || directive.back() == ' '))
                directive.pop_back();
            if (directive != "#include <metal_stdlib>" && directive.rfind("#pragma ", 0) != 0)
                Refuse(line, "the preprocessor line '" + directive.substr(0, 60) +
                                 "' (only #include <metal_stdlib> and #pragma are read)");
            // Stops on the newline rather than after it, so the main loop counts the line.
            i = end;
            continue;
        }
        lineStart = false;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_'))
                ++j;
            tokens.push_back({TokKind::Ident, src.substr(i, j - i), line});
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(src[i + 1]))))
        {
            size_t j = i;
            // In a hex number the letters a to f are digits, so the 'F' of 0x1F is eaten by the
            // loop below and isn't taken for a float suffix, and the 'E' of 0x1E doesn't start an
            // exponent.
            bool hex = c == '0' && i + 1 < n && (src[i + 1] == 'x' || src[i + 1] == 'X');
            if (hex)
                j += 2;
            while (j < n)
            {
                const char d = src[j];
                if (std::isxdigit(static_cast<unsigned char>(d)) && hex)
                    ++j;
                else if (std::isdigit(static_cast<unsigned char>(d)) || d == '.')
                    ++j;
                else if (!hex && (d == 'e' || d == 'E'))
                {
                    ++j;
                    // A sign right after the exponent letter belongs to the number, which makes
                    // "1e-3" one token instead of a subtraction.
                    if (j < n && (src[j] == '+' || src[j] == '-'))
                        ++j;
                }
                else
                    break;
            }
            std::string number = src.substr(i, j - i);
            const bool isFloat = !hex && number.find_first_of(".eE") != std::string::npos;
            // Suffixes: f and h mark floats (GLSL has none), u stays.
            if (j < n && (src[j] == 'f' || src[j] == 'F' || src[j] == 'h' || src[j] == 'H'))
            {
                // Dropping the suffix from "1f" would leave "1", an integer in GLSL, so a float
                // suffix is accepted only where a dot or exponent already makes the number a
                // float.
                if (!isFloat)
                    Refuse(line, "the number '" + number + src[j] + "'");
                ++j;
            }
            else if (j < n && (src[j] == 'u' || src[j] == 'U'))
            {
                if (isFloat)
                    Refuse(line, "the number '" + number + "u'");
                number += 'u';
                ++j;
            }
            // Catches text glued to a number, such as "12abc" or "1.0fx", which would otherwise
            // split into a number and a name.
            if (j < n && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_' || src[j] == '.'))
                Refuse(line, "a malformed number");
            if (number.back() == '.')
                number += '0';
            if (number.front() == '.')
                number.insert(number.begin(), '0');
            tokens.push_back({TokKind::Number, number, line});
            i = j;
            continue;
        }
        // Pairs are tried before single characters, so "<=" doesn't become '<' and '='. "[[" and
        // "]]" are deliberately not pairs here: ParseAttribute expects two separate brackets, and
        // "a[b[0]]" needs its closing brackets one by one.
        static const char* const kTwo[] = {"::", "->", "++", "--", "<=", ">=", "==", "!=", "&&", "||", "+=",
                                           "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<", ">>"};
        bool matched = false;
        if (i + 1 < n)
            for (const char* two : kTwo)
                if (src[i] == two[0] && src[i + 1] == two[1])
                {
                    tokens.push_back({TokKind::Punct, std::string(two, 2), line});
                    i += 2;
                    matched = true;
                    break;
                }
        if (matched)
            continue;
        if (std::string("{}()[];,.<>=+-*/%!~&|^?:").find(c) != std::string::npos)
        {
            tokens.push_back({TokKind::Punct, std::string(1, c), line});
            ++i;
            continue;
        }
        Refuse(line, std::string("the character '") + (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string("\\x") + "??") + "'");
    }
    // The end marker carries the last line number, so a complaint about text that stops too early
    // names that line.
    tokens.push_back({TokKind::End, "", line});
    return tokens;
}

// ---- Types -------------------------------------------------------------------

enum class Scalar
{
    Float,
    Half,
    Int,
    UInt,
    Bool,
    Void
};

struct BuiltinType
{
    Scalar scalar;
    // Columns come first, as in the type names: float4x3 has 4 columns of 3 rows.
    int columns; // 1 for scalars and vectors
    int rows;    // vector size (1 for scalars)
};

// Splits a name into a scalar base and a size suffix. "float" gives 1x1, "float3" gives one column
// of 3 rows, "float4x3" gives 4 columns of 3 rows. A suffix that doesn't fit, as in "int5" or
// "int2x2" (matrices exist for float and half alone), returns false and leaves out untouched.
// IsTypeName uses it as a plain test.
bool ParseBuiltinType(const std::string& name, BuiltinType& out)
{
    static const std::pair<const char*, Scalar> kScalars[] = {{"float", Scalar::Float}, {"half", Scalar::Half},
                                                              {"int", Scalar::Int},     {"uint", Scalar::UInt},
                                                              {"bool", Scalar::Bool}};
    if (name == "void")
    {
        out = {Scalar::Void, 1, 1};
        return true;
    }
    for (const auto& [base, scalar] : kScalars)
    {
        const size_t len = std::char_traits<char>::length(base);
        if (name.compare(0, len, base) != 0)
            continue;
        const std::string rest = name.substr(len);
        if (rest.empty())
        {
            out = {scalar, 1, 1};
            return true;
        }
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4')
        {
            out = {scalar, 1, rest[0] - '0'};
            return true;
        }
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] >= '2' &&
            rest[2] <= '4' && (scalar == Scalar::Float || scalar == Scalar::Half))
        {
            out = {scalar, rest[0] - '0', rest[2] - '0'};
            return true;
        }
    }
    return false;
}

// Half has no GLSL type here and becomes float, so half4 is vec4. Matrices need no swap, since
// both languages write columns before rows: float2x3 is mat2x3 and float3x3 is shortened to mat3.
std::string GlslTypeName(const BuiltinType& t)
{
    if (t.scalar == Scalar::Void)
        return "void";
    if (t.columns > 1)
        return t.columns == t.rows ? "mat" + std::to_string(t.columns)
                                   : "mat" + std::to_string(t.columns) + "x" + std::to_string(t.rows);
    const char* scalar = "float";
    const char* vec = "vec";
    switch (t.scalar)
    {
    case Scalar::Int:
        scalar = "int";
        vec = "ivec";
        break;
    case Scalar::UInt:
        scalar = "uint";
        vec = "uvec";
        break;
    case Scalar::Bool:
        scalar = "bool";
        vec = "bvec";
        break;
    default:
        break;
    }
    return t.rows == 1 ? scalar : vec + std::to_string(t.rows);
}

// Sizes in the Metal buffer, not in GLSL, where half and bool are widened. Void falls into the
// default; a void constant is refused later, when EmitUnpack tries to read it.
uint32_t ScalarBytes(Scalar s)
{
    switch (s)
    {
    case Scalar::Half:
        return 2;
    case Scalar::Bool:
        return 1;
    default:
        return 4;
    }
}

// Metal's layout of a vector: size and alignment (a three-component vector
// takes the room of four).
uint32_t VectorAlign(Scalar s, int rows) { return ScalarBytes(s) * (rows == 3 ? 4 : uint32_t(rows)); }

// One struct member as written in the source. ParseStruct fills it and Layout adds the offset
// afterwards.
struct Member
{
    std::string type; // Metal type name or struct name
    bool isStruct = false;
    std::string name;
    uint32_t arrayCount = 0; // 0: not an array
    std::string attribute;   // "attribute", "position", "point_size", "color", "user" or empty
    // The number in [[attribute(n)]] or [[color(n)]], and 0 for the other attributes.
    int attributeValue = 0;
    // Bytes from the start of the enclosing struct in Metal's layout.
    uint32_t offset = 0;
    int line = 0;
};

// A parsed struct with its Metal layout. One without members keeps size 0 and alignment 1, and
// TranslateEntry tests for size 0 to leave out the uniform block.
struct StructInfo
{
    std::string name;
    std::vector<Member> members;
    uint32_t size = 0;
    uint32_t align = 1;
    int line = 0;
};

// An attribute as read, before its argument is checked. Whether a number is needed and how large
// it may be depends on where it stands, so AttributeNumber is called later with the right limit.
struct Attribute
{
    std::string name;
    std::string argument; // number or name, empty without
    int line = 0;
};

// One function parameter. Helper parameters are plain values; the constantRef, templateArg and
// attribute fields matter for entry points.
struct Param
{
    bool constantRef = false;
    std::string type;
    // Component type of a texture, "float" or "half". It is checked while parsing but doesn't
    // change the GLSL, which samples through highp samplers either way.
    std::string templateArg;
    std::string name;
    Attribute attribute;
    int line = 0;
};

// A function's signature plus the position of its body in the token list. The body isn't
// translated while parsing, because helper bodies are written again for each entry point and need
// the structs and names of the whole text.
struct Function
{
    int stage = 0; // 0 helper, 1 vertex, 2 fragment
    std::string returnType;
    std::string name;
    std::vector<Param> params;
    size_t bodyBegin = 0, bodyEnd = 0; // token range inside the braces; equal for a prototype
    bool prototype = false;
    int line = 0;
};

// Words that mean the same in both languages and are copied as they stand. A control word missing
// from this list, such as "while" or "switch", reaches the end of TranslateBody and is refused as
// an unknown name, so adding one here is what admits it.
const std::set<std::string>& Keywords()
{
    static const std::set<std::string> words = {"if", "else", "for", "return", "break", "continue", "true", "false"};
    return words;
}

// metal_stdlib calls the subset reads, with their GLSL names.
const std::map<std::string, std::string>& Builtins()
{
    static const std::map<std::string, std::string> calls = {
        {"abs", "abs"},         {"acos", "acos"},           {"all", "all"},
        {"any", "any"},         {"asin", "asin"},           {"atan", "atan"},
        {"atan2", "atan"},      {"ceil", "ceil"},           {"clamp", "clamp"},
        {"cos", "cos"},         {"cross", "cross"},         {"distance", "distance"},
        {"dot", "dot"},         {"exp", "exp"},             {"exp2", "exp2"},
        {"faceforward", "faceforward"}, {"floor", "floor"}, {"fmod", "q_fmod"},
        {"fract", "fract"},     {"length", "length"},       {"log", "log"},
        {"log2", "log2"},       {"max", "max"},             {"min", "min"},
        {"mix", "mix"},         {"normalize", "normalize"}, {"pow", "pow"},
        {"reflect", "reflect"}, {"refract", "refract"},     {"round", "round"},
        {"rsqrt", "inversesqrt"}, {"saturate", "q_saturate"}, {"sign", "sign"},
        {"sin", "sin"},         {"smoothstep", "smoothstep"}, {"sqrt", "sqrt"},
        {"step", "step"},       {"tan", "tan"},             {"transpose", "transpose"},
        {"trunc", "trunc"},
    };
    return calls;
}

// Functions GLSL lacks or defines differently. Metal's fmod rounds the quotient toward zero while
// GLSL's mod rounds down: for -5.5 and 2 the quotient is -2.75, trunc gives -2 and the result is
// -1.5, where mod would give 0.5.
const char* const kPrelude =
    "float q_saturate(float x) { return clamp(x, 0.0, 1.0); }\n"
    "vec2 q_saturate(vec2 x) { return clamp(x, 0.0, 1.0); }\n"
    "vec3 q_saturate(vec3 x) { return clamp(x, 0.0, 1.0); }\n"
    "vec4 q_saturate(vec4 x) { return clamp(x, 0.0, 1.0); }\n"
    "float q_fmod(float x, float y) { return x - y * trunc(x / y); }\n"
    "vec2 q_fmod(vec2 x, vec2 y) { return x - y * trunc(x / y); }\n"
    "vec3 q_fmod(vec3 x, vec3 y) { return x - y * trunc(x / y); }\n"
    "vec4 q_fmod(vec4 x, vec4 y) { return x - y * trunc(x / y); }\n";

// Applied at the declaration and at each use, so the two must go through the same function.
// Distinct source names stay distinct.
std::string Mangle(const std::string& name) { return "m" + name; }

// Member names stay as written (a name after '.' may be a swizzle), except
// those GLSL reserves; no swizzle is among them.
std::string MemberName(const std::string& name)
{
    static const std::set<std::string> reserved = {
        "attribute", "const", "uniform", "varying", "layout", "centroid", "flat", "smooth", "break", "continue",
        "do", "for", "while", "switch", "case", "default", "if", "else", "in", "out", "inout", "float", "int",
        "void", "bool", "true", "false", "invariant", "discard", "return", "mat2", "mat3", "mat4", "mat2x2",
        "mat2x3", "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2", "mat4x3", "mat4x4", "vec2", "vec3", "vec4",
        "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "uint", "uvec2", "uvec3", "uvec4", "lowp",
        "mediump", "highp", "precision", "sampler2D", "sampler3D", "samplerCube", "sampler2DShadow",
        "samplerCubeShadow", "sampler2DArray", "sampler2DArrayShadow", "isampler2D", "isampler3D", "isamplerCube",
        "isampler2DArray", "usampler2D", "usampler3D", "usamplerCube", "usampler2DArray", "struct", "coherent",
        "volatile", "restrict", "readonly", "writeonly", "resource", "atomic_uint", "noperspective", "patch",
        "sample", "subroutine", "common", "partition", "active", "asm", "class", "union", "enum", "typedef",
        "template", "this", "goto", "inline", "noinline", "public", "static", "extern", "external", "interface",
        "long", "short", "double", "half", "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3",
        "hvec4", "dvec2", "dvec3", "dvec4", "fvec2", "fvec3", "fvec4", "sampler3DRect", "filter", "sizeof",
        "cast", "namespace", "using"};
    // A member called "sample" becomes "mm_sample". The struct declaration, member access in
    // bodies, the unpacking of constants and the copies in main all call this function, so they
    // agree on the changed name. The reflected names in the result keep the source spelling.
    if (name.rfind("gl_", 0) == 0 || name.find("__") != std::string::npos || reserved.count(name))
        return "mm_" + name;
    return name;
}

// Holds the tokens and everything learned from them for one translation. Parsing moves m_Pos
// through the list and fills m_Structs and m_Functions; the emitting half then works from token
// indices and no longer touches m_Pos. An object is meant for a single Run.
class Translator
{
public:
    explicit Translator(std::vector<Token> tokens) : m_Tokens(std::move(tokens)) {}

    // The order matters: names can be collected once all functions are known, and bodies can be
    // rewritten once all names are. Each entry point yields a complete GLSL program of its own. A
    // text with helpers alone gives an empty list and no error.
    MetalTranslation Run()
    {
        ParseTopLevel();
        CollectDeclaredNames();
        MetalTranslation result;
        size_t outputBytes = 0;
        for (size_t i = 0; i < m_Functions.size(); ++i)
            if (m_Functions[i].stage != 0)
            {
                result.functions.push_back(std::make_shared<const MetalShaderFunction>(TranslateEntry(i)));
                // Checked after each entry point rather than at the end, so the loop stops soon
                // after the limit instead of first building up to 16 large programs.
                outputBytes += result.functions.back()->glsl.size();
                if (outputBytes > kMaxOutputBytes)
                    Refuse(m_Functions[i].line, "a text whose translation passes 8 MB");
            }
        return result;
    }

private:
    // ---- Token access ----
    const Token& Peek(size_t ahead = 0) const
    {
        // Looking past the end gives the End token, so callers can look ahead without checking how
        // many tokens are left.
        const size_t at = std::min(m_Pos + ahead, m_Tokens.size() - 1);
        return m_Tokens[at];
    }
    const Token& Next()
    {
        // The position stops at the End token, so calling this at the end returns End again and
        // again. The reference stays valid after the move because the token vector isn't changed
        // once the translator is built.
        const Token& t = Peek();
        if (m_Pos < m_Tokens.size() - 1)
            ++m_Pos;
        return t;
    }
    bool Is(const char* text, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        // Compares by text whatever the kind, but leaves End out, so the end of the text matches
        // nothing.
        return t.kind != TokKind::End && t.text == text;
    }
    void Expect(const char* text)
    {
        if (!Is(text))
            Refuse(Peek().line, std::string("expected '") + text + "' before '" + Describe(Peek()) + "'");
        Next();
    }
    std::string ExpectIdent(const char* what)
    {
        if (Peek().kind != TokKind::Ident)
            Refuse(Peek().line, std::string("expected ") + what + " before '" + Describe(Peek()) + "'");
        return Next().text;
    }
    static std::string Describe(const Token& t) { return t.kind == TokKind::End ? "the end of the text" : t.text; }

    // While the top level is being parsed this knows just the structs read so far, so a struct has
    // to come before its first use. When bodies are translated it knows them all.
    bool IsTypeName(const std::string& name) const
    {
        BuiltinType t;
        return ParseBuiltinType(name, t) || m_Structs.count(name) != 0;
    }

    // ---- Top level ----
    void ParseTopLevel()
    {
        // Each turn either consumes a token or refuses, so the loop ends. Anything that isn't a
        // using line, a struct or a stray semicolon is handed to ParseFunction, which also
        // produces the refusal for globals and typedefs.
        while (Peek().kind != TokKind::End)
        {
            const Token& t = Peek();
            if (t.text == "using")
            {
                Next();
                Expect("namespace");
                if (ExpectIdent("a namespace") != "metal")
                    Refuse(t.line, "a namespace other than metal");
                Expect(";");
            }
            else if (t.text == "struct")
                ParseStruct();
            else if (t.text == ";")
                Next();
            else
                ParseFunction();
        }
    }

    std::string ParseTypeName()
    {
        // The "metal::" prefix is dropped, so metal::float4 and float4 are the same type from here
        // on.
        if (Is("metal") && Is("::", 1))
        {
            Next();
            Next();
        }
        const Token& t = Peek();
        if (t.kind != TokKind::Ident || !IsTypeName(t.text))
            Refuse(t.line, "'" + Describe(t) + "' is not a type the layer knows");
        return Next().text;
    }

    // Reads one [[name]] or [[name(argument)]]. [[user(locn0)]] gives the name "user" and the
    // argument "locn0"; [[position]] leaves the argument empty. Which names are allowed is for the
    // caller to decide.
    Attribute ParseAttribute()
    {
        Attribute attribute;
        attribute.line = Peek().line;
        Expect("[");
        Expect("[");
        attribute.name = ExpectIdent("an attribute");
        if (Is("("))
        {
            Next();
            const Token& argument = Next();
            if (argument.kind != TokKind::Number && argument.kind != TokKind::Ident)
                Refuse(argument.line, "an attribute argument that is not a number or name");
            attribute.argument = argument.text;
            Expect(")");
        }
        Expect("]");
        Expect("]");
        return attribute;
    }

    // The limit itself is excluded: with a limit of 12, "11" passes and "12" is refused. At most
    // three plain digits are let through before atoi, so the conversion can't overflow, and "3u"
    // is refused for its suffix.
    static int AttributeNumber(const Attribute& attribute, int limit)
    {
        const std::string& a = attribute.argument;
        if (a.empty() || a.size() > 3 || a.find_first_not_of("0123456789") != std::string::npos || std::atoi(a.c_str()) >= limit)
            Refuse(attribute.line, "[[" + attribute.name + "]] needs an index below " + std::to_string(limit));
        return std::atoi(a.c_str());
    }

    // Called with the parser on the word "struct". Members are read one at a time, then laid out,
    // and the struct is registered last.
    void ParseStruct()
    {
        StructInfo info;
        info.line = Next().line;
        info.name = ExpectIdent("a struct name");
        if (m_Structs.size() >= 256)
            Refuse(info.line, "more than 256 structs");
        if (m_Structs.count(info.name) || IsTypeName(info.name) || Keywords().count(info.name))
            Refuse(info.line, "the struct name '" + info.name + "' is taken");
        Expect("{");
        while (!Is("}"))
        {
            Member member;
            member.line = Peek().line;
            // The struct being read isn't registered yet, so it can't contain itself. That keeps
            // nesting finite, which the recursion in EmitUnpack needs in order to end.
            member.type = ParseTypeName();
            member.isStruct = m_Structs.count(member.type) != 0;
            BuiltinType bt;
            if (!member.isStruct && ParseBuiltinType(member.type, bt) && bt.scalar == Scalar::Void)
                Refuse(member.line, "a void member");
            member.name = ExpectIdent("a member name");
            for (const Member& other : info.members)
                if (other.name == member.name)
                    Refuse(member.line, "the member '" + member.name + "' twice");
            // One bracket opens an array size and two open an attribute: "float4 a[3]" goes in
            // here, "float4 a [[position]]" goes to the next test.
            if (Is("[") && !Is("[", 1))
            {
                Next();
                const Token& count = Next();
                // Zero is refused because an arrayCount of 0 means "not an array". Four plain
                // digits at most keep atoi in range.
                if (count.kind != TokKind::Number || count.text.find_first_not_of("0123456789") != std::string::npos ||
                    count.text.size() > 4 || std::atoi(count.text.c_str()) == 0)
                    Refuse(count.line, "an array size that is not a whole number from 1 to 9999");
                member.arrayCount = uint32_t(std::atoi(count.text.c_str()));
                Expect("]");
            }
            if (Is("["))
            {
                const Attribute attribute = ParseAttribute();
                // The argument of [[user(...)]] isn't kept. The two stages are joined by member
                // name, as the "q_v_" names in TranslateEntry show, so renaming a member on one
                // side breaks the link even if the user argument still matches.
                member.attribute = attribute.name;
                if (attribute.name == "attribute")
                    member.attributeValue = AttributeNumber(attribute, 16);
                else if (attribute.name == "color")
                    member.attributeValue = AttributeNumber(attribute, 4);
                else if (attribute.name == "position" || attribute.name == "point_size")
                {
                    if (!attribute.argument.empty())
                        Refuse(attribute.line, "[[" + attribute.name + "]] takes no argument");
                }
                else if (attribute.name != "user")
                    Refuse(attribute.line, "the attribute [[" + attribute.name + "]]");
                if (!member.attribute.empty() && member.attribute != "user" && member.arrayCount)
                    Refuse(attribute.line, "an attribute on an array");
            }
            Expect(";");
            info.members.push_back(member);
            if (info.members.size() > 512)
                Refuse(member.line, "more than 512 members");
        }
        Expect("}");
        Expect(";");
        // Works out the offsets before the struct is stored, so a later struct that contains this
        // one finds its final size and alignment.
        Layout(info);
        // m_Structs is sorted by name, so the order of declaration is kept here. GLSL needs an
        // inner struct defined before the struct that uses it.
        m_StructOrder.push_back(info.name);
        m_Structs[info.name] = std::move(info);
    }

    // Size and alignment of a member's type in Metal's layout.
    void TypeLayout(const std::string& type, uint32_t& size, uint32_t& align, int line) const
    {
        auto it = m_Structs.find(type);
        if (it != m_Structs.end())
        {
            size = it->second.size;
            align = it->second.align;
            return;
        }
        BuiltinType t;
        if (!ParseBuiltinType(type, t))
            Refuse(line, "the type '" + type + "'");
        // A matrix is laid out as an array of its columns. A float3x3 has columns of 16 bytes, so
        // its alignment is 16 and its size 48; half3 takes 8 bytes and bool3 takes 4.
        align = VectorAlign(t.scalar, t.rows);
        size = align * uint32_t(t.columns);
    }

    // Places members one after another, each rounded up to its own alignment. For {float a; float3
    // b; float c;} a is at 0, b moves from 4 to 16 and fills 16 bytes, c is at 32 and ends at 36.
    // The struct takes the largest alignment, 16, and its size is rounded up to 48, so elements of
    // an array of it stay aligned.
    void Layout(StructInfo& info)
    {
        uint32_t offset = 0;
        for (Member& member : info.members)
        {
            uint32_t size = 0, align = 1;
            TypeLayout(member.type, size, align, member.line);
            offset = (offset + align - 1) / align * align;
            member.offset = offset;
            // A member's size is already a multiple of its alignment, so array elements need no
            // gap between them. The limit below is tested after each member, which keeps a struct
            // within 65536 bytes; times 9999 elements that is about 655 million, so the sum can't
            // wrap in 32 bits.
            offset += size * (member.arrayCount ? member.arrayCount : 1);
            info.align = std::max(info.align, align);
            if (offset > 65536)
                Refuse(member.line, "a struct past 65536 bytes");
        }
        info.size = (offset + info.align - 1) / info.align * info.align;
    }

    // Stage is 0 for a helper, 1 for vertex and 2 for fragment. Helpers take plain values:
    // textures, samplers and constant references are refused there, so bindings are reached from
    // entry bodies alone and TranslateBody can resolve them by parameter name.
    Param ParseParam(int stage)
    {
        Param param;
        param.line = Peek().line;
        if (Is("constant"))
        {
            Next();
            param.constantRef = true;
        }
        else if (Is("device") || Is("thread") || Is("threadgroup") || Is("const"))
            Refuse(param.line, "the qualifier '" + Peek().text + "'");
        if (Is("texture2d") || Is("texturecube") || Is("texture3d"))
        {
            if (stage == 0)
                Refuse(param.line, "a texture passed to a helper function");
            param.type = Next().text;
            Expect("<");
            param.templateArg = ExpectIdent("a component type");
            if (param.templateArg != "float" && param.templateArg != "half")
                Refuse(param.line, "a texture of '" + param.templateArg + "'");
            Expect(">");
        }
        else if (Is("sampler"))
        {
            if (stage == 0)
                Refuse(param.line, "a sampler passed to a helper function");
            param.type = Next().text;
        }
        else
            param.type = ParseTypeName();
        if (param.constantRef)
        {
            if (stage == 0)
                Refuse(param.line, "a constant reference in a helper function");
            Expect("&");
        }
        else if (Is("&") || Is("*"))
            Refuse(param.line, "a reference or pointer parameter outside constant T& [[buffer(n)]]");
        param.name = ExpectIdent("a parameter name");
        if (Is("["))
            param.attribute = ParseAttribute();
        if (stage != 0)
        {
            const std::string& a = param.attribute.name;
            // The accepted pairs of attribute and type. TranslateEntry relies on this check: it
            // looks up a stage_in type in m_Structs without testing for it, and treats whatever
            // isn't stage_in, buffer or texture as a sampler.
            const bool ok = (a == "stage_in" && !param.constantRef && m_Structs.count(param.type)) ||
                            (a == "buffer" && param.constantRef) ||
                            (a == "texture" && (param.type == "texture2d" || param.type == "texturecube" ||
                                                  param.type == "texture3d")) ||
                            (a == "sampler" && param.type == "sampler");
            if (!ok)
                Refuse(param.line, "the entry-point parameter '" + param.name +
                                       "' (the layer binds [[stage_in]] structs, constant T& [[buffer(n)]], "
                                       "textures [[texture(n)]] and samplers [[sampler(n)]])");
        }
        else if (!param.attribute.name.empty())
            Refuse(param.line, "an attribute on a helper parameter");
        return param;
    }

    // Reads the signature and then steps over the body, noting where it begins and ends. A name
    // used wrongly inside a body is therefore reported later than an error in any signature.
    void ParseFunction()
    {
        Function function;
        function.line = Peek().line;
        if (Is("inline"))
            Next(); // only a hint
        if (Is("vertex"))
        {
            function.stage = 1;
            Next();
        }
        else if (Is("fragment"))
        {
            function.stage = 2;
            Next();
        }
        else if (Is("kernel"))
            Refuse(function.line, "a kernel function");
        else if (Is("constant") || Is("constexpr") || Is("static") || Is("template") || Is("typedef"))
            Refuse(function.line, "'" + Peek().text + "' at the top level");
        function.returnType = ParseTypeName();
        function.name = ExpectIdent("a function name");
        // A function named like a type or a metal_stdlib call would make calls ambiguous in
        // TranslateBody, which decides by name what an identifier is.
        if (Builtins().count(function.name) || Keywords().count(function.name) || IsTypeName(function.name))
            Refuse(function.line, "the function name '" + function.name + "' is taken");
        Expect("(");
        // "f(void)" is read as an empty parameter list.
        if (Is("void") && Is(")", 1))
            Next();
        while (!Is(")"))
        {
            function.params.push_back(ParseParam(function.stage));
            if (function.params.size() > 64)
                Refuse(function.line, "more than 64 parameters");
            if (!Is(")"))
                Expect(",");
        }
        Expect(")");
        if (Is(";"))
        {
            if (function.stage != 0)
                Refuse(function.line, "a prototype of an entry point");
            Next();
            function.prototype = true;
        }
        else
        {
            Expect("{");
            // The body runs from the token after the opening brace up to, but not including, the
            // matching closing one. If "{ return x ; }" sits at tokens 10 to 14, bodyBegin is 11
            // and the loop leaves m_Pos at 15, so bodyEnd is 14.
            function.bodyBegin = m_Pos;
            int depth = 1;
            while (depth > 0)
            {
                const Token& t = Next();
                // Needed to end the loop as well as to report the error, since Next stays on the
                // End token and the depth would stop changing.
                if (t.kind == TokKind::End)
                    Refuse(function.line, "the body of '" + function.name + "' is never closed");
                if (t.text == "{")
                    ++depth;
                else if (t.text == "}")
                    --depth;
                if (depth > kMaxNesting)
                    Refuse(t.line, "blocks nested deeper than 64");
            }
            function.bodyEnd = m_Pos - 1;
            if (Is(";")) // the generator closes functions with "};"
                Next();
        }
        // The entry counter goes up inside the condition, and for entry points alone, so helpers
        // don't use up the 16 places. The seventeenth entry point is refused.
        if (m_Functions.size() >= 256 || (function.stage != 0 && ++m_EntryCount > 16))
            Refuse(function.line, "more than 256 functions or 16 entry points");
        // Helpers may share a name, which is how overloads and a prototype with its definition get
        // through. An entry point must be unique among all functions.
        for (const Function& other : m_Functions)
            if (other.name == function.name && (other.stage != 0 || function.stage != 0))
                Refuse(function.line, "the entry point '" + function.name + "' is defined twice");
        m_Functions.push_back(std::move(function));
    }

    // Every name the source declares anywhere; a name outside this set, the
    // types and the known calls is refused.
    void CollectDeclaredNames()
    {
        for (const Function& f : m_Functions)
        {
            m_Declared.insert(f.name);
            for (const Param& p : f.params)
                m_Declared.insert(p.name);
            // Takes the name that directly follows a type name as a local. The i + 1 test keeps
            // that follower inside the body, and a prototype, with both ends at 0, is skipped by
            // it. A type name after a dot is a member and declares nothing. The set isn't split by
            // function, so scope is left to the GLSL compiler.
            for (size_t i = f.bodyBegin; i + 1 < f.bodyEnd; ++i)
                if (m_Tokens[i].kind == TokKind::Ident && IsTypeName(m_Tokens[i].text) &&
                    m_Tokens[i + 1].kind == TokKind::Ident && (i == f.bodyBegin || m_Tokens[i - 1].text != "."))
                    m_Declared.insert(m_Tokens[i + 1].text);
        }
    }

    // ---- Emission ----
    std::string TypeToGlsl(const std::string& type, int line) const
    {
        // Structs come first: they are the source's own names and get the prefix, while built-in
        // types are translated.
        if (m_Structs.count(type))
            return Mangle(type);
        BuiltinType t;
        if (!ParseBuiltinType(type, t))
            Refuse(line, "the type '" + type + "'");
        return GlslTypeName(t);
    }

    void EmitStructs(std::ostringstream& out) const
    {
        // Writes the structs in source order, whether or not the current entry point uses them,
        // since helpers emitted after them may.
        for (const std::string& name : m_StructOrder)
        {
            const StructInfo& info = m_Structs.at(name);
            out << "struct " << Mangle(name) << " {\n";
            // Metal takes an empty struct (a function without varyings or
            // constants still names its input and uniforms); GLSL needs a member.
            if (info.members.empty())
                out << "  int q_empty;\n";
            for (const Member& m : info.members)
            {
                out << "  " << TypeToGlsl(m.type, m.line) << " " << MemberName(m.name);
                if (m.arrayCount)
                    out << "[" << m.arrayCount << "]";
                out << ";\n";
            }
            out << "};\n";
        }
    }

    // What the names of an entry point's parameters become in its body.
    struct EntryNames
    {
        std::map<std::string, std::string> values;   // stage_in and constant parameters: their globals
        std::map<std::string, uint32_t> textures;    // texture parameter -> index
        std::map<std::string, bool> textureIsCube;
        std::map<std::string, bool> textureIsVolume;
        std::map<std::string, uint32_t> samplers;    // sampler parameter -> index
        std::map<uint32_t, int> textureSampler;      // texture index -> sampler index used with it
        MTLFunctionType type = MTLFunctionTypeVertex;
    };

    // Rewrites a body's tokens [begin, end) into GLSL.
    std::string TranslateBody(size_t begin, size_t end, EntryNames* entry)
    {
        // The output is kept as separate pieces and joined at the end, so that a "texture" already
        // written can be replaced by "textureLod" when a level argument turns up later.
        std::vector<std::string> out;
        // No token has this line, so the first token always gets a #line mark.
        int currentLine = -1;
        // One frame per open round bracket. Square and curly brackets are counted in depth but get
        // no frame.
        struct Frame
        {
            bool sample = false;     // the argument list of a texture() call
            bool dropClose = false;  // bias(...) / level(...) whose ')' is dropped
            size_t callName = 0;     // the piece holding "texture", patched to "textureLod"
            // Arguments completed so far. A sample() frame starts at 1, because the sampler and
            // its comma are consumed together with the call.
            int argument = 0;
            uint32_t textureIndex = 0;
        };
        std::vector<Frame> frames;
        int depth = 0;
        // The list is a member reused from body to body, so leftovers would close casts that don't
        // exist here.
        m_CloseAfter.clear();
        for (size_t i = begin; i < end; ++i)
        {
            // Writes the ')' owed to a cast once the loop has passed the last token of its
            // operand. If the operand ends at token 12, the bracket goes out before token 13. The
            // test uses less-than rather than equality because some branches jump several tokens
            // ahead.
            for (auto it = m_CloseAfter.begin(); it != m_CloseAfter.end();)
                if (*it < i)
                {
                    out.push_back(") ");
                    it = m_CloseAfter.erase(it);
                }
                else
                    ++it;
            const Token& t = m_Tokens[i];
            auto next = [&](size_t ahead) -> const Token& {
                // Looking past the end of the body gives the End token instead of the closing
                // brace or the next function, so comparisons with its text simply fail.
                return i + ahead < end ? m_Tokens[i + ahead] : m_Tokens.back();
            };
            if (t.line != currentLine)
            {
                out.push_back("\n#line " + std::to_string(t.line) + "\n");
                currentLine = t.line;
            }
            // After a dot a name is a member or swizzle and must not be looked up among variables,
            // types or calls.
            const bool afterDot = i > begin && m_Tokens[i - 1].text == ".";
            if (t.kind == TokKind::Number)
            {
                out.push_back(t.text + " ");
                continue;
            }
            if (t.kind == TokKind::Punct)
            {
                const std::string& p = t.text;
                if (p == "::" || p == "->" || (p == "[" && next(1).text == "["))
                    Refuse(t.line, "'" + p + "' in a function body");
                // Brackets count too: a cast's operand is scanned to its
                // closing bracket, so unbounded nesting would rescan the
                // rest of the body once per level.
                if (p == "(" || p == "{" || p == "[")
                {
                    if (++depth > kMaxNesting)
                        Refuse(t.line, "expressions nested deeper than 64");
                }
                if (p == "(")
                {
                    // Skips to the semicolon, and the loop then steps over that too, so nothing of
                    // the statement is written. The bracket counted just above is taken back
                    // because its ')' is never visited.
                    if (next(1).text == "void" && next(2).text == ")")
                    {
                        // "(void)x;" only silences an unused value.
                        while (i < end && m_Tokens[i].text != ";")
                            ++i;
                        --depth;
                        continue;
                    }
                    // Only a type alone in brackets is a cast; "(float3(1.0))" fails the third
                    // test and is an ordinary bracket.
                    if (next(1).kind == TokKind::Ident && IsTypeName(next(1).text) && next(2).text == ")")
                    {
                        // A C-style cast becomes a constructor: (T)(e) is T(e),
                        // (T)x.y[i] is T(x.y[i]).
                        const std::string type = TypeToGlsl(next(1).text, t.line);
                        --depth;
                        // Moves onto the cast's own ')', which the loop then passes. That bracket
                        // pair is not written, so its depth is taken back and no frame is pushed.
                        i += 2;
                        const Token& operand = next(1);
                        if (operand.text == "(")
                        {
                            // The operand brings its own brackets, which the next turns handle as
                            // usual, so nothing has to be closed later.
                            out.push_back(type + " ");
                            continue;
                        }
                        if (operand.kind != TokKind::Ident && operand.kind != TokKind::Number)
                            Refuse(t.line, "a cast of an operand the layer does not read (write T(x))");
                        out.push_back(type + "(");
                        // Finds how far the operand reaches without writing it. For "(int)a.b[2] +
                        // c" it starts at a, extends over ".b" and then "[2]", and stops at the
                        // plus, giving int(a.b[2]) + c. A number is a single token and needs no
                        // search.
                        size_t last = i + 1; // the operand's first token
                        if (operand.kind == TokKind::Ident)
                            for (;;)
                            {
                                const size_t after = last + 1;
                                if (after + 1 < end && m_Tokens[after].text == "." &&
                                    m_Tokens[after + 1].kind == TokKind::Ident)
                                    last = after + 1;
                                else if (after < end && (m_Tokens[after].text == "[" || m_Tokens[after].text == "("))
                                {
                                    const std::string open = m_Tokens[after].text;
                                    const std::string close = open == "[" ? "]" : ")";
                                    // Counts only brackets of the kind that opened, so in
                                    // "a[f(x)]" the round ones are passed over until the matching
                                    // ']'.
                                    int level = 0;
                                    size_t k = after;
                                    for (; k < end; ++k)
                                    {
                                        if (m_Tokens[k].text == open)
                                            ++level;
                                        else if (m_Tokens[k].text == close && --level == 0)
                                            break;
                                    }
                                    if (k >= end)
                                        Refuse(t.line, "an unclosed '" + open + "'");
                                    last = k;
                                }
                                else
                                    break;
                            }
                        m_CloseAfter.push_back(last);
                        // The operand's tokens are left for the following turns, so its names are
                        // translated like any others.
                        continue;
                    }
                    frames.push_back(Frame{});
                }
                if (p == ")" || p == "}" || p == "]")
                    --depth;
                // GLSL ES 3.00 has no brace lists for initial values, so the construct is refused
                // here with a clear message.
                if (p == "=" && next(1).text == "{")
                    Refuse(t.line, "a brace initialiser");
                if (p == ")")
                {
                    if (frames.empty())
                        Refuse(t.line, "an unmatched ')'");
                    const Frame frame = frames.back();
                    frames.pop_back();
                    // The bracket that closes bias(...) or level(...) is left out; the ')' of
                    // sample() itself follows and closes the GLSL call.
                    if (frame.dropClose)
                        continue;
                    if (frame.sample && frame.argument < 1)
                        Refuse(t.line, "sample() without a coordinate");
                }
                // Looks at the innermost bracket only, so the comma in "float2(x, y)" used as the
                // coordinate belongs to the frame of float2 and isn't counted.
                if (p == "," && !frames.empty() && frames.back().sample)
                {
                    Frame& frame = frames.back();
                    // The comma after the coordinate raises the count from 1 to 2. So t.sample(s,
                    // uv, level(2.0)) becomes textureLod(tex, uv, 2.0), and with bias(b) it
                    // becomes texture(tex, uv, b), since GLSL takes the bias as a plain third
                    // argument.
                    if (++frame.argument >= 2)
                    {
                        if (frame.argument > 2 || !(next(1).text == "bias" || next(1).text == "level") ||
                            next(2).text != "(")
                            Refuse(t.line, "a sample() argument other than bias(b) or level(l)");
                        if (next(1).text == "level")
                            out[frame.callName] = "textureLod";
                        out.push_back(", ");
                        // Leaves i on the opening bracket of bias or level, which is not written.
                        // It still counts toward depth and needs a frame, because its ')' will
                        // arrive later.
                        i += 2; // "bias" "("
                        if (++depth > kMaxNesting)
                            Refuse(t.line, "expressions nested deeper than 64");
                        Frame drop;
                        drop.dropClose = true;
                        frames.push_back(drop);
                        continue;
                    }
                }
                // The space keeps neighbouring tokens apart: "a - -b" would otherwise come out
                // with "--" in it.
                out.push_back(p + (p == ";" || p == "{" || p == "}" ? "\n" : " "));
                continue;
            }
            // Identifiers.
            const std::string& name = t.text;
            if (afterDot)
            {
                // The one method that is read, sample(), is consumed whole by the texture branch
                // below, so a call that gets here is something else.
                if (next(1).text == "(")
                    Refuse(t.line, "the method '" + name + "()'");
                out.push_back(MemberName(name) + " ");
                continue;
            }
            if (name == "metal" && next(1).text == "::")
            {
                ++i;
                continue;
            }
            if (name == "discard_fragment")
            {
                // Helpers are translated with a null entry, so discarding is refused there even if
                // the helper is called from a fragment function. The brackets are swallowed and
                // the source's own semicolon ends the GLSL discard.
                if (!entry || entry->type != MTLFunctionTypeFragment || next(1).text != "(" || next(2).text != ")")
                    Refuse(t.line, "discard_fragment() outside a fragment function");
                out.push_back("discard ");
                i += 2;
                continue;
            }
            if (name == "const")
                continue; // GLSL's const wants a constant initialiser; dropping it changes nothing
            if (Keywords().count(name))
            {
                out.push_back(name + " ");
                continue;
            }
            // Covers declarations and constructors alike: "float3 n" and "float3(1.0)" both just
            // need the type's GLSL name.
            if (IsTypeName(name))
            {
                out.push_back(TypeToGlsl(name, t.line) + " ");
                continue;
            }
            auto builtin = Builtins().find(name);
            // A name the source declares itself takes precedence over the library call, and
            // without a following bracket the name isn't a call at all.
            if (builtin != Builtins().end() && next(1).text == "(" && !m_Declared.count(name))
            {
                out.push_back(builtin->second);
                continue;
            }
            if (entry && entry->textures.count(name))
            {
                const uint32_t index = entry->textures[name];
                // Matches the fixed start of the call: texture, dot, sample, bracket, sampler
                // name, comma. That is tokens i to i + 5, and the jump by 5 at the end lands on
                // the comma.
                if (next(1).text != "." || next(2).text != "sample" || next(3).text != "(" ||
                    next(4).kind != TokKind::Ident || !entry->samplers.count(next(4).text) || next(5).text != ",")
                    Refuse(t.line, "the texture '" + name + "' used other than as " + name + ".sample(sampler, coord)");
                const int sampler = int(entry->samplers[next(4).text]);
                auto known = entry->textureSampler.find(index);
                // A GLSL sampler uniform is one texture unit with one sampler state, so a texture
                // can't be paired with two Metal samplers. The pairing is recorded here and
                // TranslateEntry reports it in the result.
                if (known != entry->textureSampler.end() && known->second != sampler)
                    Refuse(t.line, "the texture '" + name + "' sampled with two samplers");
                entry->textureSampler[index] = sampler;
                Frame frame;
                frame.sample = true;
                frame.textureIndex = index;
                // Index of the "texture" piece pushed next. Nothing may be pushed between this
                // line and that one.
                frame.callName = out.size();
                out.push_back("texture");
                // The opening bracket is part of this piece and doesn't pass through the bracket
                // branch above, so depth and frame are updated by hand to match the ')' that will.
                out.push_back("(" + MetalShaderTextureName(entry->type, index) + ", ");
                frame.argument = 1;
                if (++depth > kMaxNesting)
                    Refuse(t.line, "expressions nested deeper than 64");
                frames.push_back(frame);
                i += 5;
                continue;
            }
            if (entry && entry->samplers.count(name))
                Refuse(t.line, "the sampler '" + name + "' used outside a sample() call");
            // Inputs and constants are globals in the GLSL, because the translated entry function
            // takes no parameters.
            if (entry && entry->values.count(name))
            {
                out.push_back(entry->values[name] + " ");
                continue;
            }
            if (m_Declared.count(name))
            {
                out.push_back(Mangle(name) + " ");
                continue;
            }
            // Whatever no branch has recognised stops the translation. This is what keeps
            // unsupported Metal features from passing through unnoticed.
            Refuse(t.line, "the name '" + name + "' (unknown to the layer)");
        }
        if (!frames.empty() || !m_CloseAfter.empty())
            Refuse(m_Tokens[end > begin ? end - 1 : begin].line, "an unclosed '('");
        std::string text;
        for (const std::string& piece : out)
            text += piece;
        return text;
    }

    // Used for both prototypes and definitions, so the two match. Parameters are passed by value,
    // since ParseParam lets no reference into a helper.
    std::string HelperSignature(const Function& f) const
    {
        std::string text = TypeToGlsl(f.returnType, f.line) + " " + Mangle(f.name) + "(";
        for (size_t i = 0; i < f.params.size(); ++i)
        {
            if (i)
                text += ", ";
            text += TypeToGlsl(f.params[i].type, f.params[i].line) + " " + Mangle(f.params[i].name);
        }
        if (f.params.empty())
            text += "void";
        return text + ")";
    }

    // Reads the value of a type at a byte offset of a raw-word block, in
    // GLSL, into the lvalue `target`.
    void EmitUnpack(std::ostringstream& out, const std::string& words, const std::string& target,
                    const std::string& type, uint32_t offset, int line) const
    {
        auto it = m_Structs.find(type);
        if (it != m_Structs.end())
        {
            for (const Member& m : it->second.members)
            {
                uint32_t size = 0, align = 1;
                TypeLayout(m.type, size, align, m.line);
                if (!m.arrayCount)
                    EmitUnpack(out, words, target + "." + MemberName(m.name), m.type, offset + m.offset, m.line);
                else
                    for (uint32_t e = 0; e < m.arrayCount; ++e)
                        EmitUnpack(out, words, target + "." + MemberName(m.name) + "[" + std::to_string(e) + "]", m.type,
                                   offset + m.offset + e * size, m.line);
            }
            return;
        }
        BuiltinType t;
        ParseBuiltinType(type, t);
        // Finds the 32-bit word holding a scalar: offset 36 is element 36 / 16 = 2 and component
        // (36 % 16) / 4 = 1, so words[2].y. A half at offset 6 is the upper part of words[0].y,
        // read as unpackHalf2x16(...).y. A bool at offset 5 is the second byte of that word, hence
        // the shift by 8. Reading raw words this way keeps Metal's offsets, whatever std140 would
        // do with the same members.
        auto scalarAt = [&](uint32_t at) {
            const std::string word = words + "[" + std::to_string(at / 16) + "]." + "xyzw"[(at % 16) / 4];
            switch (t.scalar)
            {
            case Scalar::Float:
                return "uintBitsToFloat(" + word + ")";
            case Scalar::Half:
                return "unpackHalf2x16(" + word + ")." + (at % 4 ? "y" : "x");
            case Scalar::Int:
                return "int(" + word + ")";
            case Scalar::UInt:
                return word;
            case Scalar::Bool:
                return "(((" + word + " >> " + std::to_string(8 * (at % 4)) + "u) & 255u) != 0u)";
            default:
                Refuse(line, "a void constant");
            }
        };
        const uint32_t scalarBytes = ScalarBytes(t.scalar);
        const uint32_t columnBytes = VectorAlign(t.scalar, t.rows);
        // The constructor opened here is closed after the loop. Columns form the outer loop
        // because GLSL matrix constructors take values column by column. In a float3x3 at offset
        // 0, column 1 row 2 is at 16 + 8 = 24, which is words[1].z.
        std::string value = GlslTypeName(t) + "(";
        for (int c = 0; c < t.columns; ++c)
            for (int r = 0; r < t.rows; ++r)
            {
                if (c || r)
                    value += ", ";
                value += scalarAt(offset + uint32_t(c) * columnBytes + uint32_t(r) * scalarBytes);
            }
        out << "  " << target << " = " << value << ");\n";
    }

    // Turns one entry point into a whole program. Parameters become globals that main fills, the
    // entry becomes a function without parameters, and main copies its result to the GL outputs.
    // Three streams collect the parts as they are met: decl for declarations, fill for the start
    // of main and store for its end.
    MetalShaderFunction TranslateEntry(size_t index)
    {
        const Function& f = m_Functions[index];
        MetalShaderFunction result;
        result.name = f.name;
        result.type = f.stage == 1 ? MTLFunctionTypeVertex : MTLFunctionTypeFragment;
        const bool vertex = f.stage == 1;
        EntryNames names;
        names.type = result.type;

        std::ostringstream decl;  // interface and globals
        std::ostringstream fill;  // start of main: inputs and constants
        // Keys carry the kind and the number, such as "buffer3", so buffer 3 and texture 3 may
        // both exist while two of a kind may not.
        std::set<std::string> usedBindings;
        for (const Param& p : f.params)
        {
            const std::string& a = p.attribute.name;
            if (a == "stage_in")
            {
                if (!usedBindings.insert("stage_in").second)
                    Refuse(p.line, "two [[stage_in]] parameters");
                const std::string global = Mangle(p.name);
                names.values[p.name] = global;
                decl << Mangle(p.type) << " " << global << ";\n";
                for (const Member& m : m_Structs.at(p.type).members)
                {
                    BuiltinType t;
                    if (m.isStruct || m.arrayCount || !ParseBuiltinType(m.type, t) || t.columns != 1)
                        Refuse(m.line, "the input '" + m.name + "' is not a scalar or vector");
                    if (vertex)
                    {
                        if (m.attribute != "attribute")
                            Refuse(m.line, "the vertex input '" + m.name + "' has no [[attribute(n)]]");
                        if (t.scalar != Scalar::Float && t.scalar != Scalar::Half)
                            Refuse(m.line, "the vertex input '" + m.name + "' is not made of floats");
                        for (const MetalShaderAttribute& other : result.attributes)
                            if (other.location == uint32_t(m.attributeValue))
                                Refuse(m.line, "attribute " + std::to_string(m.attributeValue) + " twice");
                        // Records the slot and its number of components, so float3 at attribute 1
                        // gives {1, 3}.
                        result.attributes.push_back({uint32_t(m.attributeValue), uint32_t(t.rows)});
                        const std::string in = "q_attr" + std::to_string(m.attributeValue);
                        decl << "layout(location = " << m.attributeValue << ") in " << GlslTypeName(t) << " " << in
                             << ";\n";
                        fill << "  " << global << "." << MemberName(m.name) << " = " << in << ";\n";
                    }
                    else if (m.attribute == "position")
                        fill << "  " << global << "." << MemberName(m.name) << " = " << GlslTypeName(t) << "(gl_FragCoord"
                             << (t.rows == 4 ? "" : t.rows == 3 ? ".xyz" : t.rows == 2 ? ".xy" : ".x") << ");\n";
                    else if (m.attribute.empty() || m.attribute == "user")
                    {
                        if (t.scalar == Scalar::Bool)
                            Refuse(m.line, "a bool passed between the functions");
                        const std::string glsl = GlslTypeName(t);
                        // GLSL ES can't interpolate integers and demands "flat" for them. The
                        // vertex output branch below uses the same rule and the same "q_v_" name,
                        // and the two must be changed together or the stages no longer link.
                        const bool flat = t.scalar == Scalar::Int || t.scalar == Scalar::UInt;
                        decl << (flat ? "flat " : "") << "in " << glsl << " q_v_" << m.name << ";\n";
                        fill << "  " << global << "." << MemberName(m.name) << " = q_v_" << m.name << ";\n";
                        result.varyings.push_back({m.name, glsl});
                    }
                    else
                        Refuse(m.line, "the fragment input [[" + m.attribute + "]]");
                }
            }
            else if (a == "buffer")
            {
                const int n = AttributeNumber(p.attribute, 12);
                if (!usedBindings.insert("buffer" + std::to_string(n)).second)
                    Refuse(p.line, "buffer " + std::to_string(n) + " twice");
                // Metal's size, not GLSL's. It sets the length of the word array and is reported
                // with the buffer.
                uint32_t size = 0, align = 1;
                TypeLayout(p.type, size, align, p.line);
                if (size > 16384)
                    Refuse(p.line, "constants past 16384 bytes");
                const std::string global = Mangle(p.name);
                // Constants of an empty struct read nothing: no block (ES has
                // no empty arrays) and no buffer the draw must bind.
                if (size > 0)
                {
                    const std::string block = MetalShaderBlockName(result.type, uint32_t(n));
                    const std::string words = block + "_w";
                    // The block is an array of uvec4 because std140 packs those 16 bytes apart
                    // without gaps, so its bytes line up with the Metal buffer. The size is
                    // rounded up: 20 bytes need (20 + 15) / 16 = 2 elements.
                    decl << "layout(std140) uniform " << block << " { uvec4 " << words << "[" << (size + 15) / 16
                         << "]; };\n";
                    decl << TypeToGlsl(p.type, p.line) << " " << global << ";\n";
                    // The constants are copied into an ordinary global once at the start of main,
                    // so bodies can use them with plain member access.
                    EmitUnpack(fill, words, global, p.type, 0, p.line);
                    MetalShaderBuffer reflected{uint32_t(n), size, p.name, {}};
                    // Lists the direct members alone; a nested struct appears as one member with
                    // its type name. For a buffer of a plain type such as float4x4 the list stays
                    // empty.
                    if (auto st = m_Structs.find(p.type); st != m_Structs.end())
                        for (const Member& m : st->second.members)
                            reflected.members.push_back({m.name, m.type, m.offset, m.arrayCount});
                    result.buffers.push_back(std::move(reflected));
                }
                else
                    decl << TypeToGlsl(p.type, p.line) << " " << global << ";\n";
                // Done for empty structs too, since a body may still mention the parameter.
                names.values[p.name] = global;
            }
            else if (a == "texture")
            {
                const int n = AttributeNumber(p.attribute, 16);
                if (!usedBindings.insert("texture" + std::to_string(n)).second)
                    Refuse(p.line, "texture " + std::to_string(n) + " twice");
                names.textures[p.name] = uint32_t(n);
                names.textureIsCube[p.name] = p.type == "texturecube";
                names.textureIsVolume[p.name] = p.type == "texture3d";
                // Metal leaves the coordinate size to the texture type, and so does GLSL, so
                // picking the right sampler type is enough for texture() to accept the coordinate.
                decl << "uniform highp "
                     << (p.type == "texturecube" ? "samplerCube " : p.type == "texture3d" ? "sampler3D " : "sampler2D ")
                     << MetalShaderTextureName(result.type, uint32_t(n)) << ";\n";
            }
            else // sampler
            {
                const int n = AttributeNumber(p.attribute, 16);
                if (!usedBindings.insert("sampler" + std::to_string(n)).second)
                    Refuse(p.line, "sampler " + std::to_string(n) + " twice");
                // No GLSL is declared for a sampler. Its index reaches the result through the
                // textures it is used with.
                names.samplers[p.name] = uint32_t(n);
            }
        }

        // The return value.
        std::ostringstream store;
        const std::string returnGlsl = TypeToGlsl(f.returnType, f.line);
        if (m_Structs.count(f.returnType))
        {
            bool position = false;
            for (const Member& m : m_Structs.at(f.returnType).members)
            {
                BuiltinType t;
                if (m.isStruct || m.arrayCount || !ParseBuiltinType(m.type, t) || t.columns != 1)
                    Refuse(m.line, "the output '" + m.name + "' is not a scalar or vector");
                const std::string glsl = GlslTypeName(t);
                if (vertex)
                {
                    if (m.attribute == "position")
                    {
                        if (t.rows != 4 || t.scalar != Scalar::Float)
                            Refuse(m.line, "a [[position]] that is not a float4");
                        // Row 0 stays on top and clip z 0..1 becomes -1..1.
                        const std::string p = "q_out." + MemberName(m.name);
                        // The depth change is done before the division by w, so it is 2z - w and
                        // not 2z - 1. With z = 1 and w = 4 it gives -2, which after the division
                        // is -0.5, the same as 2 * 0.25 - 1.
                        store << "  gl_Position = vec4(" << p << ".x, -" << p << ".y, 2.0 * " << p << ".z - " << p
                              << ".w, " << p << ".w);\n";
                        position = true;
                    }
                    else if (m.attribute == "point_size")
                    {
                        if (glsl != "float")
                            Refuse(m.line, "a [[point_size]] that is not a float");
                        store << "  gl_PointSize = q_out." << MemberName(m.name) << ";\n";
                    }
                    else if (m.attribute.empty() || m.attribute == "user")
                    {
                        if (t.scalar == Scalar::Bool)
                            Refuse(m.line, "a bool passed between the functions");
                        const bool flat = t.scalar == Scalar::Int || t.scalar == Scalar::UInt;
                        decl << (flat ? "flat " : "") << "out " << glsl << " q_v_" << m.name << ";\n";
                        store << "  q_v_" << m.name << " = q_out." << MemberName(m.name) << ";\n";
                        result.varyings.push_back({m.name, glsl});
                    }
                    else
                        Refuse(m.line, "the vertex output [[" + m.attribute + "]]");
                }
                else
                {
                    if (m.attribute != "color")
                        Refuse(m.line, "the fragment output '" + m.name + "' has no [[color(n)]]");
                    if (t.scalar != Scalar::Float && t.scalar != Scalar::Half)
                        Refuse(m.line, "a colour output that is not made of floats");
                    // The colour index is used directly as the output location, so [[color(2)]] is
                    // written to location 2.
                    decl << "layout(location = " << m.attributeValue << ") out " << glsl << " q_color"
                         << m.attributeValue << ";\n";
                    store << "  q_color" << m.attributeValue << " = q_out." << MemberName(m.name) << ";\n";
                }
            }
            if (vertex && !position)
                Refuse(f.line, "the vertex function's output has no [[position]]");
        }
        else
        {
            BuiltinType t;
            // The result isn't checked because TypeToGlsl has already refused unknown types. Void
            // does get through parsing and is turned away by the tests below, so q_out in main has
            // a real type.
            ParseBuiltinType(f.returnType, t);
            if (vertex)
            {
                if (!(t.scalar == Scalar::Float && t.rows == 4 && t.columns == 1))
                    Refuse(f.line, "a vertex function that returns neither a struct nor a float4 position");
                // The same flip and depth change as for a [[position]] member; a change to one
                // belongs in the other.
                store << "  gl_Position = vec4(q_out.x, -q_out.y, 2.0 * q_out.z - q_out.w, q_out.w);\n";
            }
            else
            {
                if (!((t.scalar == Scalar::Float || t.scalar == Scalar::Half) && t.columns == 1))
                    Refuse(f.line, "a fragment function that returns no colour");
                decl << "layout(location = 0) out " << GlslTypeName(t) << " q_color0;\n";
                store << "  q_color0 = q_out;\n";
            }
        }

        std::ostringstream glsl;
        // GLSL wants #version first. The precision lines come before the prelude because its
        // functions already use floats, for which fragment shaders have no default precision.
        // Structs follow, then the globals that use them, then the functions.
        glsl << "#version 300 es\nprecision highp float;\nprecision highp int;\n" << kPrelude;
        EmitStructs(glsl);
        glsl << decl.str();
        // Helpers keep their source order, and their prototypes are written too, so a helper can
        // call one that is defined further down. The bodies are translated afresh for each entry
        // point.
        for (const Function& helper : m_Functions)
        {
            if (helper.stage != 0)
                continue;
            glsl << HelperSignature(helper);
            if (helper.prototype)
                glsl << ";\n";
            else
                glsl << " {" << TranslateBody(helper.bodyBegin, helper.bodyEnd, nullptr) << "}\n";
        }
        // This call also fills names.textureSampler, so it has to run before the textures are
        // listed below.
        glsl << returnGlsl << " " << Mangle(f.name) << "() {" << TranslateBody(f.bodyBegin, f.bodyEnd, &names)
             << "}\n";
        glsl << "void main() {\n" << fill.str() << "  " << returnGlsl << " q_out = " << Mangle(f.name) << "();\n"
             << store.str() << "}\n";
        result.glsl = glsl.str();
        for (const auto& [param, textureIndex] : names.textures)
        {
            // A texture that is declared but not sampled has no entry and is reported with sampler
            // -1. The list follows the parameter names in sorted order, not the texture indices.
            auto sampler = names.textureSampler.find(textureIndex);
            result.textures.push_back({textureIndex, names.textureIsCube[param],
                                       sampler == names.textureSampler.end() ? -1 : sampler->second, param,
                                       names.textureIsVolume[param]});
        }
        return result;
    }

    // Not changed after construction, which the references returned by Peek and Next and the
    // stored body ranges depend on.
    std::vector<Token> m_Tokens;
    size_t m_Pos = 0;
    std::map<std::string, StructInfo> m_Structs;
    std::vector<std::string> m_StructOrder;
    std::vector<Function> m_Functions;
    int m_EntryCount = 0;
    // Source spellings, before the prefix is added.
    std::set<std::string> m_Declared;
    std::vector<size_t> m_CloseAfter; // token indices after which a cast's ')' is due
};
} // namespace

// The way in from outside. A refusal thrown at any depth ends here and becomes an error text and
// line, so callers don't see it as an exception; other exceptions, such as running out of memory,
// pass through.
MetalTranslation TranslateMetalSource(const std::string& source)
{
    MetalTranslation result;
    try
    {
        if (source.size() > kMaxSourceBytes)
            Refuse(1, "a text past 1 MB");
        if (source.find('\0') != std::string::npos)
            Refuse(int(std::count(source.begin(), source.begin() + std::ptrdiff_t(source.find('\0')), '\n')) + 1,
                   "a zero byte");
        Translator translator(Tokenize(source));
        result = translator.Run();
    }
    catch (const Refusal& refusal)
    {
        // Starts again from an empty result, so a refused text yields no functions, not even the
        // entry points translated before the refusal.
        result = MetalTranslation{};
        result.errorLine = refusal.line > 0 ? refusal.line : 1;
        result.error = refusal.text;
    }
    return result;
}
