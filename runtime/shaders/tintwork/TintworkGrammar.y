/* The Tintwork grammar: a shader's structure (properties, subshaders,
   passes, categories, fallbacks), its render-state and fixed-function
   commands and its program blocks. Actions build the parse tree; a scope
   stack carries state, tags and level of detail from enclosing blocks into
   passes. Values on the stack are owned by the parser until an action moves
   them into the tree, and a failed parse frees what is left. */

%define api.prefix {tintwork}
%define api.token.prefix {TOK_}
%token-table

%code requires {
namespace Tintwork
{
struct FloatValue;
struct VectorValue;
struct ParserScope;
struct ParserTextureOptions;
struct ParserSubShader;
struct ParserBasePass;
struct ParserGrabPass;
struct ParserSubProgram;
struct ParserProperty;
}
#include <memory>
#include <string>
#include <vector>
typedef std::vector<std::string> TintworkTextList;
// A value on the parser's stack: a constant, or the property named by the index.
struct TintworkFloat
{
    float value;
    int propertyName;
};
typedef std::vector<Tintwork::ParserProperty> TintworkPropertyList;
}

%code {
#include "runtime/shaders/tintwork/TintworkParseState.h"
#include "runtime/shaders/tintwork/ChannelBindingCheck.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"

#include "runtime/core/memory/StackAllocator.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/gfx/VertexChannel.h"

#include <climits>
#include <cmath>
#include <cstring>

using namespace Tintwork;
using namespace Tintwork::ParseState;

// The generated scanner itself (NextToken calls it too): the parser calls it
// once a token without a step between.
int tintworklex();
static void tintworkerror(const char* message) { ReportParseError(message); }

namespace
{
// Numbers used as integers: truncated toward zero and held to the int range.
int NumberToInt(float number)
{
    if (std::isnan(number))
        return 0;
    if (number >= 2147483648.0f)
        return INT_MAX;
    if (number <= -2147483648.0f)
        return INT_MIN;
    return int(number);
}

std::string TakeText(char* text)
{
    std::string copy(text);
    FreeText(text);
    return copy;
}

// Moves the entries from start on out of a scratch list into an empty tree
// vector of their exact size.
template <class T>
void MoveTail(std::vector<T>& from, int start, std::vector<T>& to)
{
    to.reserve(from.size() - size_t(start));
    for (auto it = from.begin() + start; it != from.end(); ++it)
        to.push_back(std::move(*it));
    from.erase(from.begin() + start, from.end());
}

ParserTextureStage& CurrentStage() { return gScratch->stages.back(); }

// A tag list keeps one value a key, the last one given.
void SetTag(int start, int key, int value)
{
    std::vector<std::pair<int, int>>& tags = gScratch->tags;
    for (size_t i = size_t(start); i < tags.size(); ++i)
    {
        if (tags[i].first == key)
        {
            tags[i].second = value;
            return;
        }
    }
    tags.emplace_back(key, value);
}

int TakePropertyName(char* text)
{
    const int index = gScratch->propertyNames.Find(text, [](const char* name) {
        FastPropertyName property;
        property.AssignFromName(name);
        return property.index;
    });
    FreeText(text);
    return index;
}

int TagID(const char* text)
{
    return gScratch->tagIDs.Find(text, ShaderTagIDForName);
}

// The source channel of a "Bind" name; frees the text.
int TakeChannel(char* text)
{
    const int channel = gScratch->channels.Find(text, [](const char* name) { return int(ShaderChannelFromName(name)); });
    FreeText(text);
    return channel;
}

// A "BindChannels" pair's check: an invalid pair reports its error the first
// time in a parse only, which leaves the list as it would be (it keeps one
// record of a message and line) without formatting the message again.
bool CheckChannelBinding(int channel, int target)
{
    if (IsValidChannelBinding(channel, target))
        return true;
    if (channel < -1 || channel >= kShaderChannelCount || target < 0 || target >= kParserChannelTargetCount)
        return ValidateChannelBinding(channel, target, *gErrors);
    const size_t pair = size_t(channel + 1) * kParserChannelTargetCount + size_t(target);
    if (!gScratch->reportedBindings.test(pair))
    {
        gScratch->reportedBindings.set(pair);
        ValidateChannelBinding(channel, target, *gErrors);
    }
    return false;
}

TintworkFloat NewFloat(float value, int propertyName)
{
    return TintworkFloat{value, propertyName};
}

FloatValue Take(TintworkFloat v)
{
    FloatValue copy;
    copy.value = v.value;
    copy.propertyName = v.propertyName;
    return copy;
}

// A vector value on the parser's stack is its index in the scratch list of
// vectors; the rule that takes it comes before any other vector is made, so
// the list never holds more than one.
VectorValue Take(int vector)
{
    const VectorValue copy = gScratch->vectors[size_t(vector)];
    gScratch->vectors.resize(size_t(vector));
    return copy;
}

FloatValue Constant(float value)
{
    FloatValue v;
    v.value = value;
    return v;
}

int NewVector(TintworkFloat x, TintworkFloat y, TintworkFloat z, TintworkFloat w)
{
    VectorValue& v = gScratch->vectors.emplace_back();
    v.x = Take(x);
    v.y = Take(y);
    v.z = Take(z);
    v.w = Take(w);
    return int(gScratch->vectors.size() - 1);
}

ParserRenderState& TopState() { return TopScope()->state; }

void AddProperty(TintworkPropertyList* list, TintworkTextList* attributes, char* name, char* description, int type,
                 const float* defaultValue)
{
    ParserProperty property(name, description, type, *attributes);
    if (defaultValue)
        std::memcpy(property.defaultValue, defaultValue, sizeof(property.defaultValue));
    list->push_back(property);
    delete attributes;
    FreeText(name);
    FreeText(description);
}

void AddTags(ParserTagMap& into, int start)
{
    // A key already present (also one inherited) keeps its value.
    std::vector<std::pair<int, int>>& tags = gScratch->tags;
    for (size_t i = size_t(start); i < tags.size(); ++i)
        into.insert(tags[i]);
    tags.erase(tags.begin() + start, tags.end());
}

// Vector and matrix parameters go into the last constant buffer of the
// subprogram, or into its own lists while it declares none.
void AddVectorParam(ParserSubProgram* program, char* name, int type, float index, int dimension)
{
    if (program == nullptr)
    {
        FreeText(name);
        return;
    }
    gScratch->vectorParams.push_back(ParserVectorParam{name, type, NumberToInt(index), dimension});
    FreeText(name);
}

void AddMatrixParam(ParserSubProgram* program, char* name, int type, float index, int rows)
{
    if (program == nullptr)
    {
        FreeText(name);
        return;
    }
    gScratch->matrixParams.push_back(ParserMatrixParam{name, type, NumberToInt(index), rows});
    FreeText(name);
}

void AddTextureParam(ParserSubProgram* program, char* name, int index, int samplerIndex, int dimension)
{
    if (program == nullptr)
    {
        FreeText(name);
        return;
    }
    gScratch->textureParams.push_back(ParserTextureParam{name, index, samplerIndex, dimension});
    FreeText(name);
}

// The vector and matrix parameters read since the subprogram or its last
// constant buffer began go to their lists, each filled once and so sized
// exactly.
void MoveBufferParams(ParserSubProgram* program)
{
    if (program == nullptr)
        return;
    const bool own = program->constantBuffers.empty();
    MoveTail(gScratch->vectorParams, 0, own ? program->vectorParams : program->constantBuffers.back().vectorParams);
    MoveTail(gScratch->matrixParams, 0, own ? program->matrixParams : program->constantBuffers.back().matrixParams);
}

// A finished subprogram takes its parameters from the scratch lists.
ParserSubProgram* FinishSubProgram(ParserSubProgram* program)
{
    if (program != nullptr)
    {
        MoveBufferParams(program);
        MoveTail(gScratch->textureParams, 0, program->textureParams);
    }
    return program;
}

// Source bytes: the alpha bit (4) on the first and last source of a combiner word.
uint32_t AlphaSources(uint32_t word)
{
    return word | 0x00040004u;
}

uint32_t CombinerWord(int first, int operation, int last, int scale)
{
    return uint32_t(last & 0xFF) | (uint32_t(operation & 0xFF) << 8) | (uint32_t(first & 0xFF) << 16) |
           (uint32_t(scale & 0xFF) << 24);
}

const char* const kProgramKindNames[kParserProgramSlotCount] = {"", "vp", "fp", "gp", "hp", "dp"};
} // namespace
}

%union {
    char* str;
    float num;
    int ival;
    unsigned uval;
    TintworkFloat floatValue;
    int vectorValue; // see Take(int)
    int start; // where a list's entries start in its scratch list
    Tintwork::ParserScope* scope;
    TintworkTextList* texts;
    TintworkPropertyList* properties;
    Tintwork::ParserTextureOptions* textureOptions;
    Tintwork::ParserSubShader* subShader;
    Tintwork::ParserBasePass* pass;
    Tintwork::ParserGrabPass* grabPass;
    Tintwork::ParserSubProgram* subProgram;
}

%token <str> IDENTIFIER STRING BRACKET
%token <num> NUMBER
%token <ival> TEXTURE_DIM BLEND_FACTOR BLEND_OP_VALUE CULL_VALUE COMPARE_FUNC STENCIL_OP FOG_MODE
%token <ival> COLOR_MASK_VALUE COLOR_MATERIAL_MODE COMBINE_SOURCE TEXGEN_MODE BIND_TARGET
%token SHADER PROPERTIES RANGE SUBSHADER CATEGORY FALLBACK DEPENDENCY CUSTOMEDITOR PASS USEPASS GRABPASS
%token TAGS LOD NAME ON OFF LIGHTING SEPARATESPECULAR OFFSET ZWRITE ZTEST ALPHATEST ALPHATOMASK COLORMASK CULL
%token MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS COLOR COLORMATERIAL FOG STENCIL BLEND BLENDOP
%token BINDCHANNELS BIND PROGRAM SUBPROGRAM GPUPROGRAMID
%token FLOAT VECTOR MATRIX MATRIXHALF VECTORINT SCALARINT VECTORBOOL SCALARBOOL VECTORHALF SCALARHALF
%token VECTORSHORT SCALARSHORT KEYWORDS CONSTBUFFER BINDCB SETBUFFER SETTEXTURE
%token CONSTANTCOLOR COMBINE COMBINE_ONE DOUBLE QUAD LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token MODE DENSITY REF READMASK WRITEMASK COMP COMPFRONT COMPBACK STENCIL_PASS FAIL ZFAIL
%token PASSFRONT FAILFRONT ZFAILFRONT PASSBACK FAILBACK ZFAILBACK

%type <scope> state_list material_body fog_body stencil_body
%type <start> tag_list pass_list texture_stage_list subprogram_list keyword_list
%type <properties> properties property_list
%type <texts> property_attributes
%type <textureOptions> texture_options
%type <vectorValue> vector_literal color_value
%type <subShader> subshader
%type <pass> pass
%type <grabPass> grabpass_body
%type <floatValue> float_value blend_factor_value blend_op_value compare_value stencil_op_value cull_value
%type <floatValue> color_mask_value switch_value
%type <ival> on_off combine_source combine_scale combine_op
%type <uval> combine_expr
%type <subProgram> subprogram_body

%destructor { FreeText($$); } <str>
%destructor { delete $$; } <properties> <texts> <textureOptions>
%destructor { delete $$; } <subShader> <pass> <grabPass> <subProgram>

%%

shader:
    SHADER STRING shader_begin '{' properties properties_done shader_body '}'
    {
        (void)$5; // moved into the tree by properties_done
        FreeText($2);
    }
    ;

shader_begin:
    %empty
    {
        gShader->name = $<str>0;
        SetCurrentShaderName($<str>0);
    }
    ;

properties_done:
    %empty
    {
        if ($<properties>0 != nullptr)
        {
            gShader->properties = std::move(*$<properties>0);
            delete $<properties>0;
            $<properties>0 = nullptr;
        }
    }
    ;

shader_body:
    %empty
  | shader_body category
  | shader_body subshader           { if ($2 != nullptr) gShader->subShaders.emplace_back($2); }
  | shader_body fallback
  | shader_body custom_editor
    ;

category:
    CATEGORY '{' category_begin state_list shader_body '}'      { PopScope(); }
    ;

category_begin:
    %empty      { PushScopeCopy(); }
    ;

subshader:
    SUBSHADER '{' subshader_begin pass_list '}'
    {
        ParserSubShader* subShader = new ParserSubShader;
        ParserScope& scope = *TopScope();
        // The scope is dropped here: what the tree keeps is moved out of it.
        subShader->tags = std::move(scope.tags);
        subShader->lod = scope.lod;
        MoveTail(gScratch->passes, $4, subShader->passes);
        PopScope();
        $$ = subShader;
    }
    ;

subshader_begin:
    %empty      { PushScopeCopy(); }
    ;

fallback:
    FALLBACK STRING                     { gShader->fallback = TakeText($2); }
  | FALLBACK STRING ',' NUMBER          { gShader->fallback = TakeText($2); }
  | FALLBACK OFF                        { gShader->fallbackOff = true; }
  | DEPENDENCY STRING '=' STRING
    {
        std::string name = TakeText($2);
        gShader->dependencies.emplace_back(name, TakeText($4));
    }
    ;

custom_editor:
    CUSTOMEDITOR STRING                 { gShader->customEditor = TakeText($2); }
    ;

pass_list:
    state_list pass                     { $$ = int(gScratch->passes.size()); gScratch->passes.emplace_back($2); }
  | pass_list state_list pass           { $$ = $1; gScratch->passes.emplace_back($3); }
    ;

pass:
    PASS '{' pass_begin state_list texture_stage_list '}'
    {
        ParserScope& scope = *TopScope();
        ParserPass* pass = new ParserPass(scope.state);
        // The scope is dropped here: what the tree keeps is moved out of it.
        pass->name = std::move(scope.name);
        pass->tags = std::move(scope.tags);
        pass->lod = scope.lod;
        for (int i = 0; i < kParserProgramSlotCount; ++i)
        {
            pass->programs[i].reset(gPrograms[i]);
            gPrograms[i] = nullptr;
        }
        MoveTail(gScratch->stages, $5, pass->textureStages);
        PopScope();
        $$ = pass;
    }
  | GRABPASS '{' grabpass_body '}'      { $$ = $3; }
  | USEPASS STRING
    {
        ParserUsePass* pass = new ParserUsePass;
        pass->name = $2;
        FreeText($2);
        $$ = pass;
    }
    ;

pass_begin:
    %empty      { PushScopeCopy(); ClearPrograms(); }
    ;

grabpass_body:
    %empty                              { $$ = new ParserGrabPass; }
  | grabpass_body TAGS '{' tag_list '}' { $$ = $1; AddTags($$->tags, $4); }
  | grabpass_body NAME STRING           { $$ = $1; $$->name = ToUpperCopy($3); FreeText($3); }
  | grabpass_body STRING                { $$ = $1; $$->textureName = TakeText($2); }
    ;

state_list:
    %empty                              { $$ = TopScope(); }
  | state_list LOD NUMBER               { $$ = $1; TopScope()->lod = NumberToInt($3); }
  | state_list NAME STRING              { $$ = $1; TopScope()->name = ToUpperCopy($3); FreeText($3); }
  | state_list TAGS '{' tag_list '}'    { $$ = $1; AddTags(TopScope()->tags, $4); }
  | state_list COLOR color_value        { $$ = $1; TopState().color = Take($3); }
  | state_list LIGHTING on_off          { $$ = $1; TopState().lighting = $3 != 0; }
  | state_list SEPARATESPECULAR on_off  { $$ = $1; TopState().separateSpecular = $3 != 0; }
  | state_list ALPHATOMASK switch_value { $$ = $1; TopState().alphaToMask = Take($3); }
  | state_list ZWRITE switch_value      { $$ = $1; TopState().zWrite = Take($3); }
  | state_list ZTEST compare_value      { $$ = $1; TopState().zTest = Take($3); }
  | state_list ZTEST ON                 { $$ = $1; TopState().zTest = Constant(4); }
  | state_list ZTEST OFF                { $$ = $1; TopState().zTest = Constant(0); }
  | state_list ALPHATEST compare_value float_value
    {
        $$ = $1;
        TopState().alphaTestFunc = Take($3);
        TopState().alphaTestRef = Take($4);
    }
  | state_list ALPHATEST ON float_value
    {
        $$ = $1;
        TopState().alphaTestFunc = Constant(4);
        TopState().alphaTestRef = Take($4);
    }
  | state_list ALPHATEST OFF            { $$ = $1; TopState().alphaTestFunc = Constant(0); }
  | state_list CULL cull_value          { $$ = $1; TopState().cull = Take($3); }
  | state_list CULL OFF                 { $$ = $1; TopState().cull = Constant(0); }
  | state_list COLORMASK color_mask_value   { $$ = $1; TopState().colorMask = Take($3); }
  | state_list COLORMATERIAL COLOR_MATERIAL_MODE { $$ = $1; TopState().colorMaterial = $3; }
  | state_list BLEND blend_factor_value blend_factor_value ',' blend_factor_value blend_factor_value
    {
        $$ = $1;
        ParserRenderState& state = TopState();
        state.blendSrc = Take($3);
        state.blendDst = Take($4);
        state.blendSrcAlpha = Take($6);
        state.blendDstAlpha = Take($7);
    }
  | state_list BLEND blend_factor_value blend_factor_value
    {
        $$ = $1;
        ParserRenderState& state = TopState();
        state.blendSrc = state.blendSrcAlpha = Take($3);
        state.blendDst = state.blendDstAlpha = Take($4);
    }
  | state_list BLEND OFF
    {
        $$ = $1;
        ParserRenderState& state = TopState();
        state.blendSrc = state.blendSrcAlpha = Constant(1);
        state.blendDst = state.blendDstAlpha = Constant(0);
    }
  | state_list BLENDOP blend_op_value ',' blend_op_value
    {
        $$ = $1;
        TopState().blendOp = Take($3);
        TopState().blendOpAlpha = Take($5);
    }
  | state_list BLENDOP blend_op_value
    {
        $$ = $1;
        TopState().blendOp = TopState().blendOpAlpha = Take($3);
    }
  | state_list OFFSET float_value ',' float_value
    {
        $$ = $1;
        TopState().offsetFactor = Take($3);
        TopState().offsetBias = Take($5);
    }
  | state_list GPUPROGRAMID NUMBER      { $$ = $1; TopState().gpuProgramID = NumberToInt($3); }
  | state_list BINDCHANNELS '{' bind_list '}'
    {
        $$ = $1;
        const ParserChannelBindings& from = gScratch->bindings;
        ParserChannelBindings& into = TopState().channels;
        for (int target = 1; target < kParserChannelTargetCount; ++target)
        {
            if (from.source[target] != -1)
                into.Bind(from.source[target], target);
        }
    }
  | state_list MATERIAL '{' material_body '}'     { $$ = $1; (void)$4; }
  | state_list FOG '{' fog_body '}'               { $$ = $1; (void)$4; }
  | state_list STENCIL '{' stencil_body '}'       { $$ = $1; (void)$4; }
  | state_list PROGRAM STRING '{' subprogram_list '}'
    {
        $$ = $1;
        int kind = 0;
        for (int i = 1; i < kParserProgramSlotCount; ++i)
        {
            if (std::strcmp($3, kProgramKindNames[i]) == 0)
                kind = i;
        }
        if (kind == 0)
        {
            gErrors->AddError("Shader program had errors", CurrentLine(), false, false);
            gScratch->subPrograms.erase(gScratch->subPrograms.begin() + $5, gScratch->subPrograms.end());
        }
        else
        {
            if (gPrograms[kind] != nullptr)
            {
                gErrors->AddError(FormatToString("Shader program of type '%s' already exists", $3).c_str(),
                                  CurrentLine(), false, false);
                delete gPrograms[kind];
            }
            gPrograms[kind] = new ParserSubProgramList;
            MoveTail(gScratch->subPrograms, $5, *gPrograms[kind]);
        }
        FreeText($3);
    }
    ;

tag_list:
    %empty                              { $$ = int(gScratch->tags.size()); }
  | tag_list IDENTIFIER '=' IDENTIFIER
    {
        $$ = $1;
        const int value = TagID($4);
        const int key = TagID($2);
        SetTag($$, key, value);
        FreeText($4);
        FreeText($2);
    }
  | tag_list STRING '=' STRING
    {
        $$ = $1;
        const int value = TagID($4);
        const int key = TagID($2);
        SetTag($$, key, value);
        FreeText($4);
        FreeText($2);
    }
    ;

properties:
    %empty                                  { $$ = nullptr; }
  | PROPERTIES '{' property_list '}'        { $$ = $3; }
    ;

property_list:
    %empty      { $$ = new TintworkPropertyList; }
  | property_list property_attributes IDENTIFIER '(' STRING ',' COLOR ')' '=' vector_literal
    {
        $$ = $1;
        const VectorValue vector = Take($10);
        const float value[4] = {vector.x.value, vector.y.value, vector.z.value, vector.w.value};
        AddProperty($$, $2, $3, $5, kParserPropertyColor, value);
    }
  | property_list property_attributes IDENTIFIER '(' STRING ',' FLOAT ')' '=' vector_literal
    {
        $$ = $1;
        const VectorValue vector = Take($10);
        const float value[4] = {vector.x.value, vector.y.value, vector.z.value, vector.w.value};
        AddProperty($$, $2, $3, $5, kParserPropertyVector, value);
    }
  | property_list property_attributes IDENTIFIER '(' STRING ',' VECTOR ')' '=' vector_literal
    {
        $$ = $1;
        const VectorValue vector = Take($10);
        const float value[4] = {vector.x.value, vector.y.value, vector.z.value, vector.w.value};
        AddProperty($$, $2, $3, $5, kParserPropertyVector, value);
    }
  | property_list property_attributes IDENTIFIER '(' STRING ',' FLOAT ')' '=' NUMBER
    {
        $$ = $1;
        const float value[4] = {$10, 0, 0, 0};
        AddProperty($$, $2, $3, $5, kParserPropertyFloat, value);
    }
  | property_list property_attributes IDENTIFIER '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
    {
        $$ = $1;
        const float value[4] = {$15, $9, $11, 0};
        AddProperty($$, $2, $3, $5, kParserPropertyRange, value);
    }
  | property_list property_attributes IDENTIFIER '(' STRING ',' TEXTURE_DIM ')' '=' STRING
    {
        $$ = $1;
        AddProperty($$, $2, $3, $5, kParserPropertyTexture, nullptr);
        ParserProperty& property = $$->back();
        property.defaultTextureName = TakeText($10);
        property.textureDimension = $7;
    }
  | property_list property_attributes IDENTIFIER '(' STRING ',' TEXTURE_DIM ')' '=' STRING '{' texture_options '}'
    {
        $$ = $1;
        AddProperty($$, $2, $3, $5, kParserPropertyTexture, nullptr);
        ParserProperty& property = $$->back();
        property.defaultTextureName = TakeText($10);
        property.textureMatrixName = $12->matrixName;
        property.texGenMode = $12->texGenMode;
        // The declared dimension wins over one given in the options.
        property.textureDimension = $7;
        delete $12;
    }
    ;

property_attributes:
    %empty                              { $$ = new TintworkTextList; }
  | property_attributes BRACKET         { $$ = $1; $$->push_back(TakeText($2)); }
    ;

texture_options:
    %empty                              { $$ = new ParserTextureOptions; }
  | texture_options TEXTURE_DIM         { $$ = $1; $$->dimension = $2; }
  | texture_options TEXGEN TEXGEN_MODE  { $$ = $1; $$->texGenMode = $3; }
  | texture_options MATRIX BRACKET      { $$ = $1; $$->matrixName = TakeText($3); }
  | texture_options LIGHTMAPMODE        { $$ = $1; }
    ;

vector_literal:
    '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'
    {
        $$ = NewVector(NewFloat($2, -1), NewFloat($4, -1), NewFloat($6, -1), NewFloat($8, -1));
    }
  | '(' NUMBER ',' NUMBER ',' NUMBER ')'
    {
        $$ = NewVector(NewFloat($2, -1), NewFloat($4, -1), NewFloat($6, -1), NewFloat(1, -1));
    }
    ;

float_value:
    NUMBER                  { $$ = NewFloat($1, -1); }
  | BRACKET                 { $$ = NewFloat(0, TakePropertyName($1)); }
    ;

blend_factor_value:
    BRACKET                 { $$ = NewFloat(0, TakePropertyName($1)); }
  | BLEND_FACTOR            { $$ = NewFloat(float($1), -1); }
    ;

blend_op_value:
    BRACKET                 { $$ = NewFloat(0, TakePropertyName($1)); }
  | BLEND_OP_VALUE          { $$ = NewFloat(float($1), -1); }
    ;

compare_value:
    BRACKET                 { $$ = NewFloat(0, TakePropertyName($1)); }
  | COMPARE_FUNC            { $$ = NewFloat(float($1), -1); }
    ;

stencil_op_value:
    BRACKET                 { $$ = NewFloat(0, TakePropertyName($1)); }
  | STENCIL_OP              { $$ = NewFloat(float($1), -1); }
    ;

cull_value:
    BRACKET                 { $$ = NewFloat(0, TakePropertyName($1)); }
  | CULL_VALUE              { $$ = NewFloat(float($1), -1); }
    ;

color_mask_value:
    BRACKET                 { $$ = NewFloat(0, TakePropertyName($1)); }
  | COLOR_MASK_VALUE        { $$ = NewFloat(float($1), -1); }
  | OFF                     { $$ = NewFloat(0, -1); }
    ;

switch_value:
    BRACKET                 { $$ = NewFloat(0, TakePropertyName($1)); }
  | ON                      { $$ = NewFloat(1, -1); }
  | OFF                     { $$ = NewFloat(0, -1); }
    ;

on_off:
    ON                      { $$ = 1; }
  | OFF                     { $$ = 0; }
    ;

color_value:
    '(' float_value ',' float_value ',' float_value ',' float_value ')'   { $$ = NewVector($2, $4, $6, $8); }
  | '(' float_value ',' float_value ',' float_value ')'                   { $$ = NewVector($2, $4, $6, NewFloat(1, -1)); }
  | BRACKET
    {
        $$ = NewVector(NewFloat(0, -1), NewFloat(0, -1), NewFloat(0, -1), NewFloat(0, -1));
        gScratch->vectors[size_t($$)].propertyName = TakePropertyName($1);
    }
    ;

material_body:
    %empty                                  { $$ = TopScope(); }
  | material_body AMBIENT color_value       { $$ = $1; $$->state.ambient = Take($3); }
  | material_body DIFFUSE color_value       { $$ = $1; $$->state.diffuse = Take($3); }
  | material_body SPECULAR color_value      { $$ = $1; $$->state.specular = Take($3); }
  | material_body EMISSION color_value      { $$ = $1; $$->state.emission = Take($3); }
  | material_body SHININESS float_value     { $$ = $1; $$->state.shininess = Take($3); }
    ;

fog_body:
    %empty                                  { $$ = TopScope(); }
  | fog_body COLOR color_value              { $$ = $1; $$->state.fogColor = Take($3); }
  | fog_body MODE FOG_MODE                  { $$ = $1; $$->state.fogMode = $3; }
  | fog_body DENSITY float_value            { $$ = $1; $$->state.fogDensity = Take($3); }
  | fog_body RANGE float_value ',' float_value
    {
        $$ = $1;
        $$->state.fogRangeStart = Take($3);
        $$->state.fogRangeEnd = Take($5);
    }
    ;

stencil_body:
    %empty                                  { $$ = TopScope(); }
  | stencil_body REF float_value            { $$ = $1; $$->state.stencilRef = Take($3); }
  | stencil_body READMASK float_value       { $$ = $1; $$->state.stencilReadMask = Take($3); }
  | stencil_body WRITEMASK float_value      { $$ = $1; $$->state.stencilWriteMask = Take($3); }
  | stencil_body COMP compare_value         { $$ = $1; $$->state.stencilComp = Take($3); }
  | stencil_body STENCIL_PASS stencil_op_value  { $$ = $1; $$->state.stencilPass = Take($3); }
  | stencil_body FAIL stencil_op_value      { $$ = $1; $$->state.stencilFail = Take($3); }
  | stencil_body ZFAIL stencil_op_value     { $$ = $1; $$->state.stencilZFail = Take($3); }
  | stencil_body COMPFRONT compare_value    { $$ = $1; $$->state.stencilCompFront = Take($3); }
  | stencil_body PASSFRONT stencil_op_value { $$ = $1; $$->state.stencilPassFront = Take($3); }
  | stencil_body FAILFRONT stencil_op_value { $$ = $1; $$->state.stencilFailFront = Take($3); }
  | stencil_body ZFAILFRONT stencil_op_value    { $$ = $1; $$->state.stencilZFailFront = Take($3); }
  | stencil_body COMPBACK compare_value     { $$ = $1; $$->state.stencilCompBack = Take($3); }
  | stencil_body PASSBACK stencil_op_value  { $$ = $1; $$->state.stencilPassBack = Take($3); }
  | stencil_body FAILBACK stencil_op_value  { $$ = $1; $$->state.stencilFailBack = Take($3); }
  | stencil_body ZFAILBACK stencil_op_value { $$ = $1; $$->state.stencilZFailBack = Take($3); }
    ;

bind_list:
    BIND STRING ',' BIND_TARGET
    {
        gScratch->bindings = ParserChannelBindings();
        const int channel = TakeChannel($2);
        if (CheckChannelBinding(channel, $4))
            gScratch->bindings.Bind(channel, $4);
    }
  | bind_list BIND STRING ',' BIND_TARGET
    {
        const int channel = TakeChannel($3);
        if (CheckChannelBinding(channel, $5))
            gScratch->bindings.Bind(channel, $5);
    }
    ;

texture_stage_list:
    %empty                                  { $$ = int(gScratch->stages.size()); }
  | texture_stage_list texture_stage        { $$ = $1; }
    ;

texture_stage:
    SETTEXTURE BRACKET
    {
        gScratch->stages.emplace_back();
        CurrentStage().textureName = TakePropertyName($2);
    }
  | SETTEXTURE BRACKET '{' texture_stage_body '}'
    {
        CurrentStage().textureName = TakePropertyName($2);
    }
    ;

texture_stage_body:
    %empty                                  { gScratch->stages.emplace_back(); }
  | texture_stage_body CONSTANTCOLOR color_value
    {
        CurrentStage().constantColor = Take($3);
        CurrentStage().hasConstantColor = true;
    }
  | texture_stage_body COMBINE combine_expr { CurrentStage().colorCombiner = CurrentStage().alphaCombiner = $3; }
  | texture_stage_body COMBINE combine_expr ',' combine_expr
    {
        CurrentStage().colorCombiner = $3;
        CurrentStage().alphaCombiner = AlphaSources($5);
    }
  | texture_stage_body MATRIX BRACKET       { CurrentStage().matrixName = TakePropertyName($3); }
    ;

combine_source:
    COMBINE_SOURCE                          { $$ = $1; }
  | COMBINE_ONE '-' COMBINE_SOURCE          { $$ = $3 + 8; }
    ;

combine_scale:
    %empty                  { $$ = 1; }
  | DOUBLE                  { $$ = 2; }
  | QUAD                    { $$ = 4; }
    ;

combine_op:
    '+'                     { $$ = 2; }
  | '+' '-'                 { $$ = 3; }
  | '-'                     { $$ = 4; }
  | DOT3                    { $$ = 6; }
  | DOT3RGBA                { $$ = 7; }
  | LERP '(' COMBINE_SOURCE ')'     { $$ = 0x80 + $3; }
    ;

combine_expr:
    combine_source combine_op combine_source combine_scale  { $$ = CombinerWord($1, $2, $3, $4); }
  | combine_source combine_scale                            { $$ = CombinerWord($1, 0, 0, $2); }
  | combine_source '*' combine_source combine_scale         { $$ = CombinerWord($1, 1, $3, $4); }
  | combine_source '*' combine_source '+' combine_source combine_scale
    {
        $$ = CombinerWord($1, 0xA0 + $3, $5, $6);
    }
  | combine_source '*' combine_source '+' '-' combine_source combine_scale
    {
        $$ = CombinerWord($1, 0xC0 + $3, $6, $7);
    }
  | combine_source '*' combine_source '-' combine_source combine_scale
    {
        $$ = CombinerWord($1, 0xE0 + $3, $5, $6);
    }
    ;

subprogram_list:
    %empty      { $$ = int(gScratch->subPrograms.size()); }
  | subprogram_list SUBPROGRAM STRING '{' subprogram_begin subprogram_body '}'
    {
        $$ = $1;
        if (FinishSubProgram($6) != nullptr)
            gScratch->subPrograms.emplace_back($6);
        gSkipSubProgram = false;
        FreeText($3);
    }
  | subprogram_list SUBPROGRAM '{' subprogram_body '}'
    {
        $$ = $1;
        gSkipSubProgram = false;
        if (FinishSubProgram($4) != nullptr)
            gScratch->subPrograms.emplace_back($4);
    }
    ;

subprogram_begin:
    %empty      { gSkipSubProgram = ProgramBlockSkippedForRenderer(gRendererKind, $<str>-1); }
    ;

subprogram_body:
    %empty      { $$ = gSkipSubProgram ? nullptr : new ParserSubProgram; }
  | subprogram_body STRING
    {
        $$ = $1;
        if ($$ != nullptr)
            $$->code = $2;
        FreeText($2);
    }
  | subprogram_body BIND STRING BIND_TARGET
    {
        $$ = $1;
        const int channel = TakeChannel($3);
        if ($$ != nullptr)
            $$->channels.Bind(channel, $4);
    }
  | subprogram_body FLOAT NUMBER BRACKET             { $$ = $1; AddVectorParam($$, $4, 0, $3, 1); }
  | subprogram_body VECTOR NUMBER BRACKET            { $$ = $1; AddVectorParam($$, $4, 0, $3, 4); }
  | subprogram_body VECTOR NUMBER BRACKET NUMBER     { $$ = $1; AddVectorParam($$, $4, 0, $3, NumberToInt($5)); }
  | subprogram_body SCALARINT NUMBER BRACKET         { $$ = $1; AddVectorParam($$, $4, 1, $3, 1); }
  | subprogram_body VECTORINT NUMBER BRACKET NUMBER  { $$ = $1; AddVectorParam($$, $4, 1, $3, NumberToInt($5)); }
  | subprogram_body SCALARBOOL NUMBER BRACKET        { $$ = $1; AddVectorParam($$, $4, 2, $3, 1); }
  | subprogram_body VECTORBOOL NUMBER BRACKET NUMBER { $$ = $1; AddVectorParam($$, $4, 2, $3, NumberToInt($5)); }
  | subprogram_body SCALARHALF NUMBER BRACKET        { $$ = $1; AddVectorParam($$, $4, 3, $3, 1); }
  | subprogram_body VECTORHALF NUMBER BRACKET NUMBER { $$ = $1; AddVectorParam($$, $4, 3, $3, NumberToInt($5)); }
  | subprogram_body SCALARSHORT NUMBER BRACKET       { $$ = $1; AddVectorParam($$, $4, 4, $3, 1); }
  | subprogram_body VECTORSHORT NUMBER BRACKET NUMBER    { $$ = $1; AddVectorParam($$, $4, 4, $3, NumberToInt($5)); }
  | subprogram_body MATRIX NUMBER BRACKET            { $$ = $1; AddMatrixParam($$, $4, 0, $3, 4); }
  | subprogram_body MATRIX NUMBER BRACKET NUMBER     { $$ = $1; AddMatrixParam($$, $4, 0, $3, NumberToInt($5)); }
  | subprogram_body MATRIXHALF NUMBER BRACKET        { $$ = $1; AddMatrixParam($$, $4, 3, $3, 4); }
  | subprogram_body MATRIXHALF NUMBER BRACKET NUMBER { $$ = $1; AddMatrixParam($$, $4, 3, $3, NumberToInt($5)); }
  | subprogram_body SETTEXTURE NUMBER BRACKET TEXTURE_DIM NUMBER
    {
        $$ = $1;
        AddTextureParam($$, $4, NumberToInt($3), NumberToInt($6), $5);
    }
  | subprogram_body SETTEXTURE NUMBER BRACKET TEXTURE_DIM
    {
        $$ = $1;
        AddTextureParam($$, $4, NumberToInt($3), NumberToInt($3), $5);
    }
  | subprogram_body SETTEXTURE BRACKET TEXTURE_DIM
    {
        $$ = $1;
        const int index = $$ != nullptr ? int(gScratch->textureParams.size()) : 0;
        AddTextureParam($$, $3, index, index, $4);
    }
  | subprogram_body KEYWORDS '{' keyword_list '}'
    {
        $$ = $1;
        std::vector<char*>& keywords = gScratch->keywords;
        if ($$ != nullptr)
        {
            $$->keywordMask[0] = $$->keywordMask[1] = 0;
            for (size_t i = size_t($4); i < keywords.size(); ++i)
            {
                const int index = ShaderKeywordIndex(keywords[i]);
                if (index >= 0 && index < 32)
                    $$->keywordMask[0] |= 1u << index;
                else if (index >= 32 && index < 64)
                    $$->keywordMask[1] |= 1u << (index - 32);
            }
        }
        // The newest texts first: the text allocator frees from its top.
        while (keywords.size() > size_t($4))
        {
            FreeText(keywords.back());
            keywords.pop_back();
        }
    }
  | subprogram_body CONSTBUFFER STRING NUMBER
    {
        $$ = $1;
        if ($$ != nullptr)
        {
            MoveBufferParams($$);
            $$->constantBuffers.push_back(ParserConstantBuffer{$3, {}, {}, NumberToInt($4)});
        }
        FreeText($3);
    }
  | subprogram_body BINDCB STRING NUMBER
    {
        $$ = $1;
        if ($$ != nullptr)
            $$->constantBufferBinds.push_back(ParserConstantBufferBind{$3, NumberToInt($4)});
        FreeText($3);
    }
  | subprogram_body SETBUFFER NUMBER BRACKET
    {
        $$ = $1;
        if ($$ != nullptr)
            $$->bufferParams.push_back(ParserBufferParam{$4, NumberToInt($3)});
        FreeText($4);
    }
    ;

keyword_list:
    %empty                              { $$ = int(gScratch->keywords.size()); }
  | keyword_list STRING                 { $$ = $1; gScratch->keywords.push_back($2); }
    ;

%%

namespace Tintwork
{
int RunShaderParser()
{
    return tintworkparse();
}

const char* TokenKindName(int token)
{
    return yytname[YYTRANSLATE(token)];
}

std::string TakeTokenDescription(int token)
{
    // Characters that the grammar does not use are all one undefined token to it.
    if (token > 0 && token < 256 && YYTRANSLATE(token) == YYSYMBOL_YYUNDEF)
        return token < 128 ? std::string("'") + char(token) + "'" : "byte " + std::to_string(token);
    std::string text = TokenKindName(token);
    switch (YYTRANSLATE(token))
    {
        case YYSYMBOL_IDENTIFIER:
        case YYSYMBOL_STRING:
        case YYSYMBOL_BRACKET:
            text += " ";
            text += tintworklval.str;
            FreeText(tintworklval.str);
            break;
        case YYSYMBOL_NUMBER:
            text += FormatToString(" %g", tintworklval.num).c_str();
            break;
        case YYSYMBOL_TEXTURE_DIM: case YYSYMBOL_BLEND_FACTOR: case YYSYMBOL_BLEND_OP_VALUE:
        case YYSYMBOL_CULL_VALUE: case YYSYMBOL_COMPARE_FUNC: case YYSYMBOL_STENCIL_OP: case YYSYMBOL_FOG_MODE:
        case YYSYMBOL_COLOR_MASK_VALUE: case YYSYMBOL_COLOR_MATERIAL_MODE: case YYSYMBOL_COMBINE_SOURCE:
        case YYSYMBOL_TEXGEN_MODE: case YYSYMBOL_BIND_TARGET:
            text += " " + std::to_string(tintworklval.ival);
            break;
        default:
            break;
    }
    return text;
}
} // namespace Tintwork
