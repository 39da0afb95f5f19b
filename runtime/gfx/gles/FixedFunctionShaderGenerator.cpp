// Writing the fixed-function vertex and fragment shaders. The texts are built
// once per key and shader side (the caches keep them compiled), so plain
// string streams do.
#include "runtime/gfx/gles/FixedFunctionShaderGenerator.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/GfxCaps.h"

// Block names used only when programs take constant buffers. The first block groups the position
// and normal matrices, the second the texture matrices.
const char* const kFFTransformBlockName = "_ffTransform";
const char* const kFFUVTransformBlockName = "_ffUVTransform";

namespace
{
// These match the texGen values of the key. Value 3 has no constant because a 2D unit then takes
// the ordinary texture matrix path, and value 5 has none because a cube unit needs nothing beyond
// its matrix product.
const int kTexGenSphereMap = 1;
const int kTexGenObjectLinear = 2;
const int kTexGenCubeReflect = 4;
const int kLightSpot = 0;
const int kLightDirectional = 1;
const int kFogLinear = 1;
const int kFogExp = 2;
const int kFogExp2 = 3;
const int kAlphaFuncNever = 1;
const int kAlphaFuncAlways = 8;

const char* Matrix(int index) { return BuiltinPerObjectMatrixParamName(index); }
// Relies on the texture matrix indices being consecutive from kShaderInstanceMatTexture0, one for
// each unit.
const char* TextureMatrix(int unit) { return Matrix(kShaderInstanceMatTexture0 + unit); }
const char* Vector(int index) { return BuiltinVectorParamName(index); }

// Opens a matrix uniform group: a uniform block when programs take constant
// buffers, else nothing; returns the prefix of its members.
const char* OpenMatrixGroup(std::ostringstream& text, const char* blockName, bool blocks)
{
    // Without blocks each member has to be a uniform of its own, so the keyword moves into the
    // prefix the caller writes before every matrix.
    if (!blocks)
        return "uniform ";
    text << "uniform " << blockName << " {\n";
    return " ";
}

// Takes the same blocks value as the opening call, or the braces of the text would not balance.
void CloseMatrixGroup(std::ostringstream& text, bool blocks)
{
    if (blocks)
        text << "};\n";
}

// Writes the uniforms and helper functions that WriteLitColor calls by name. They go in ahead of
// main because GLSL needs a function declared before its use.
void WriteLightingDeclarations(std::ostringstream& text, const FixedFunctionKey& key)
{
    text << "struct LightModelParameters {\n"
            "    vec4 ambient;\n"
            "};\n"
            "struct MaterialParameters {\n"
            "    vec4 emission;\n"
            "    vec4 ambient;\n"
            "    vec4 diffuse;\n"
            "    vec4 specular;\n"
            "    float shininess;\n"
            "};\n"
            "uniform LightModelParameters _glesLightModel;\n"
            "uniform MaterialParameters _glesFrontMaterial;\n";
    // With no lights the lit colour is only emission plus ambient, so the light uniforms, the
    // normal matrix and the functions are not needed.
    if (key.lightCount == 0)
        return;

    text << "struct LightSourceParameters {\n"
            "    vec4 diffuse;\n"
            "    vec4 position;\n"
            "    vec3 spotDirection;\n"
            "    vec4 atten;\n"
            "};\n";
    text << "uniform vec4 " << Vector(kShaderVecLightModelAmbient) << ";\n";
    // Four lights are declared whatever the count: the device fills four.
    for (int k = 0; k < 4; ++k)
    {
        text << "uniform vec4 " << Vector(kShaderVecLightColor0 + k) << ";\n";
        text << "uniform vec4 " << Vector(kShaderVecLightPosition0 + k) << ";\n";
        text << "uniform vec4 " << Vector(kShaderVecSpotDirection0 + k) << ";\n";
        text << "uniform vec4 " << Vector(kShaderVecLightAtten0 + k) << ";\n";
    }
    text << "uniform mat3 _glesNormalMatrix;\n";

    // Decides the text inside computeLighting, where vertexColor is a parameter. WriteLitColor
    // makes the same choice for ambient and alpha, so the two have to change together.
    const char* diffuse =
        (key.flags & kFFColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.diffuse";
    // Scaling by w lets one formula serve positions and directions. From (0,0,2,1) to (0,0,5,1) it
    // gives (0,0,3); with a target w of 0 the eye position drops out and only the light's
    // direction remains.
    text << "vec3 direction(vec4 from, vec4 to)\n"
            "{\n"
            "    return (to.xyz * from.w - from.xyz * to.w);\n"
            "}\n";
    text << "vec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
            "{\n"
            "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
            "    vec3 color = NdotL * "
         << diffuse << ".rgb * light.diffuse.rgb;\n";
    // The half vector adds a fixed (0,0,1), so the viewer is taken to lie along +z in eye space
    // for every vertex. The highlight is added to the same colour as the diffuse part and does not
    // travel in a varying of its own.
    if (key.flags & kFFSeparateSpecular)
    {
        text << "    if (NdotL > 0.0)\n"
                "    {\n"
                "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
                "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
                "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb"
                " * light.diffuse.rgb;\n"
                "    }\n";
    }
    text << "    return color;\n"
            "}\n";
    // The light's position is used directly as the direction to it, without normalizing, so its
    // length scales the diffuse term.
    text << "vec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
            "{\n"
            "    vec3 dirToLight = light.position.xyz;\n"
            "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
            "}\n";
    // The squared distance is taken before the vector is normalized because attenuation needs it:
    // with atten.z 0.25 and a distance of 2 the factor is 1 / (1 + 0.25 * 4), or 0.5. Each light
    // is clamped to 0..1 by itself, so the sum of several can still exceed 1.
    text << "vec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
            "{\n"
            "    vec3 dirToLight = direction(eyePosition, light.position);\n"
            "    float distSqr = dot(dirToLight, dirToLight);\n"
            "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
            "    dirToLight *= inversesqrt(distSqr);\n"
            "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
            "}\n";
    // Adds a cone to the point light. rho is compared with atten.x and the excess is scaled by
    // atten.y: with 0.5 and 4, a rho of 0.625 gives 0.5, anything up to 0.5 gives 0 and 0.75 or
    // more gives 1. The dot product is positive when spotDirection points back towards the light,
    // not along the beam.
    text << "vec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
            "{\n"
            "    vec3 dirToLight = direction(eyePosition, light.position);\n"
            "    float distSqr = dot(dirToLight, dirToLight);\n"
            "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
            "    dirToLight *= inversesqrt(distSqr);\n"
            "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
            "    float spotAtt = clamp((rho - light.atten.x) * light.atten.y, 0.0, 1.0);\n"
            "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
            "}\n";
}

// Writes the statements that fill one unit's varying. The cube test comes first, so a cube unit
// never reaches the sphere-map or object-linear text. The varying assigned here has to be the one
// both generators declare for the same key.
void WriteTexCoordTransform(std::ostringstream& text, const FixedFunctionKey& key, int k)
{
    const int texGen = key.texGen[k];
    if (key.IsCube(k))
    {
        text << "    v_texCoord" << k << " = vec3(" << TextureMatrix(k) << " * _glesMultiTexCoord" << k << ");\n";
        if (texGen == kTexGenCubeReflect)
        {
            // Here the transformed coordinate serves as the normal to reflect about. The inner
            // braces keep n local, so several units can each declare it. eyePosition exists
            // because needsEye covers this mode.
            text << "    {\n"
                    "        vec3 n = v_texCoord"
                 << k << ".xyz;\n"
                 << "        v_texCoord" << k << " = reflect(eyePosition.xyz * eyePosition.w, n);\n"
                 << "    }\n";
        }
    }
    else if (texGen == kTexGenSphereMap)
    {
        // The coordinate carries a normal. A normal facing the viewer, (0,0,1) with view direction
        // (0,0,-1), reflects to (0,0,1); refl is then (0,0,2), m is 0.25 and the result is the
        // centre, (0.5, 0.5). The texture matrix is applied with w 0, so its translation adds
        // nothing.
        text << "    {\n"
             << "        vec3 n = vec3(" << Matrix(kShaderInstanceMatInvTransMV) << " * _glesMultiTexCoord" << k
             << ");\n"
             << "        vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n"
             << "        float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
             << "        vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n"
             << "        v_texCoord" << k << " = vec2(" << TextureMatrix(k) << " * vec4(texCoord, 0,0));\n"
             << "    }\n";
    }
    else if (texGen == kTexGenObjectLinear)
    {
        // All four components are passed on because the fragment shader divides by w for each
        // pixel; dividing at the vertices would interpolate the quotient instead.
        text << "    v_texGenObjCoord" << k << " = (" << TextureMatrix(k) << " * _glesMultiTexCoord" << k
             << ").xyzw;\n";
    }
    else if (key.UsesTexMatrix(k))
    {
        // The temporary carries the unit number because it lives in main's own scope, where two
        // units would otherwise declare the same name.
        text << "    highp vec4 tmpTexCoord" << k << " = (" << TextureMatrix(k) << " * _glesMultiTexCoord" << k
             << ").xyzw;\n";
        // The projection bit matters only in this branch. The division happens at each vertex, and
        // the varying stays a vec2 either way.
        if (key.ProjectsTexMatrix(k))
            text << "    v_texCoord" << k << " = tmpTexCoord" << k << ".xy / tmpTexCoord" << k << ".w;\n";
        else
            text << "    v_texCoord" << k << " = tmpTexCoord" << k << ".xy;\n";
    }
    else
    {
        text << "    v_texCoord" << k << " = _glesMultiTexCoord" << k << ".xy;\n";
    }
}

// Reads gl_Position.z, so it has to follow the line of main that writes gl_Position. The factor it
// leaves in _glesFogVar is 1 for no fog and 0 for full fog.
void WriteFog(std::ostringstream& text, int fogMode)
{
    if (fogMode == kFogExp2)
    {
        text << "    highp float _patchFog = _glesFogParams.x * gl_Position.z;\n"
                "    _patchFog = _patchFog * _patchFog;\n";
    }
    else if (fogMode == kFogExp)
    {
        text << "    highp float _patchFog = _glesFogParams.y * gl_Position.z;\n";
    }
    // The falloff is a power of two. In exponential mode a product of 1 gives 0.5; in squared mode
    // a product of 2 becomes 4 and gives 0.0625. The alpha of the factor is forced to 1 so that
    // fog leaves the fragment's alpha alone.
    if (fogMode == kFogExp || fogMode == kFogExp2)
        text << "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    else if (fogMode == kFogLinear)
        text << "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0));"
                " _glesFogVar.a = 1.0;\n";
    // Doing this product at the vertex leaves the fragment shader one multiply and one add. A
    // factor of 0.25 yields a quarter of the surface colour plus three quarters of the fog colour,
    // and the alpha here is 0.
    text << "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
}

// Builds v_color from emission and ambient plus one call for each evaluated light. The vertex
// colour replaces the material members that the colour material flags name.
void WriteLitColor(std::ostringstream& text, const FixedFunctionKey& key)
{
    const char* emission = (key.flags & kFFColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission";
    const char* ambientDiffuse = (key.flags & kFFColorMaterialAmbientDiffuse) ? "vertexColor" : nullptr;
    const char* ambient = ambientDiffuse ? ambientDiffuse : "_glesFrontMaterial.ambient";
    const char* diffuse = ambientDiffuse ? ambientDiffuse : "_glesFrontMaterial.diffuse";
    text << "    vec3 color        = " << emission << ".rgb + " << ambient
         << ".rgb * _glesLightModel.ambient.rgb;\n";
    if (key.lightCount > 0)
    {
        // Normalized after the transform because the matrix may scale the normal, and the light
        // functions expect unit length.
        text << "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
        // Only four lights have uniforms, so only four are evaluated.
        const int evaluated = key.lightCount < 4 ? key.lightCount : 4;
        for (int j = 0; j < evaluated; ++j)
        {
            text << "    LightSourceParameters light" << j << ";\n";
            text << "    light" << j << ".diffuse = " << Vector(kShaderVecLightColor0 + j) << ";\n";
            text << "    light" << j << ".position = " << Vector(kShaderVecLightPosition0 + j) << ";\n";
            text << "    light" << j << ".spotDirection = " << Vector(kShaderVecSpotDirection0 + j) << ".xyz;\n";
            text << "    light" << j << ".atten = " << Vector(kShaderVecLightAtten0 + j) << ";\n";
            // A type other than spot or directional is treated as a point light. The point and
            // spot calls need eyePosition, which main declares unless all lights are directional.
            const int type = key.LightType(j);
            if (type == kLightSpot)
                text << "    color += computeSpotLight(light" << j << ", eyePosition, eyeNormal, vertexColor);\n";
            else if (type == kLightDirectional)
                text << "    color += computeDirLight(light" << j << ", eyeNormal, vertexColor);\n";
            else
                text << "    color += computePointLight(light" << j << ", eyePosition, eyeNormal, vertexColor);\n";
        }
    }
    // Alpha comes from the diffuse source alone; the lights change only the colour.
    text << "    float alpha = " << diffuse << ".a;\n";
    text << "    v_color = vec4(color, alpha);\n";
}

// The names are variables of the generated fragment main, so they have to match what its combiner
// blocks declare. Source 2 gives null here because its name needs the unit number, which
// EmitCombinerOperand adds.
const char* SourceName(uint32_t source)
{
    switch (source)
    {
    case 0:
        return "prev";
    case 1:
        return "texture";
    case 3:
        return "v_color";
    default:
        return nullptr;
    }
}

// Lets constants be written at the width of the operands around them, such as vec3(0.5) beside an
// .rgb operand.
const char* TargetType(CombinerTarget target)
{
    switch (target)
    {
    case kCombinerTargetRGB:
        return "vec3";
    case kCombinerTargetAlpha:
        return "float";
    default:
        return "vec4";
    }
}

// Rejects the fragments the comparison refuses.
const char* AlphaRejectOperator(int alphaFunc)
{
    // The operator is the opposite of the comparison: function 5 keeps greater values, so "<="
    // rejects. Only 2 to 7 may come in; 1 is written by the caller as a plain discard, and
    // HasAlphaTest keeps 0 and 8 away.
    static const char* const kRejects[] = {">=", "!=", ">", "<=", "==", "<"}; // functions 2 to 7
    return kRejects[alphaFunc - 2];
}

// Cube units read their matrix whether or not the key flags them as
// transforming (an identity matrix leaves the flag clear), and so do the
// sphere-map and object-linear paths; declaring it for each of them keeps the
// text compiling for every key.
bool ReadsTexMatrix(const FixedFunctionKey& key, int k)
{
    return key.UsesTexMatrix(k) || key.IsCube(k) || key.texGen[k] == kTexGenSphereMap ||
           key.texGen[k] == kTexGenObjectLinear;
}

bool HasAlphaTest(int alphaFunc)
{
    return alphaFunc >= kAlphaFuncNever && alphaFunc < kAlphaFuncAlways;
}
} // namespace

// Writes the declarations first and then main, with the same key conditions deciding both, so a
// condition changed in one place has to change in the other. A key member newly read here must
// also be compared by FixedFunctionVertexOrder, or two different texts would share one cached
// shader.
std::string GenerateFixedFunctionVertexShader(const FixedFunctionKey& key, int glslVersion)
{
    const bool es3 = glslVersion >= 300;
    const char* attribute = es3 ? "in " : "attribute ";
    const char* varying = es3 ? "out " : "varying ";
    const bool blocks = GetGfxCaps().programsTakeConstantBuffers != 0;
    const bool lighting = (key.flags & kFFLighting) != 0;

    // These are gathered before any text is written because the matrices they call for are
    // declared ahead of the loop that uses them.
    bool anyTexGenEye = false;
    bool needsInvTrans = false;
    bool anyTexMatrix = false;
    for (int k = 0; k < key.unitCount; ++k)
    {
        anyTexGenEye = anyTexGenEye || key.texGen[k] == kTexGenSphereMap || key.texGen[k] == kTexGenCubeReflect;
        needsInvTrans = needsInvTrans || key.texGen[k] == kTexGenSphereMap;
        anyTexMatrix = anyTexMatrix || ReadsTexMatrix(key, k);
    }
    // Directional lights need no position, so a scene of only those skips the model-view product.
    // Sphere mapping and cube reflection need the eye position even with lighting off.
    const bool needsEye =
        (lighting && key.lightCount > 0 && !(key.flags & kFFAllLightsDirectional)) || anyTexGenEye;

    std::ostringstream text;
    // GLSL ES requires #version to be the first thing in the text. Without it the language is
    // version 1.00, which is why only the newer form writes it.
    if (es3)
        text << "#version " << glslVersion << " es\n";

    // The prefix returned here is reused for all three matrices, so they land in one block or
    // become three separate uniforms.
    const char* member = OpenMatrixGroup(text, kFFTransformBlockName, blocks);
    text << "    " << member << "highp mat4 " << Matrix(kShaderInstanceMatMVP) << ";\n";
    if (needsEye)
        text << "    " << member << "highp mat4 " << Matrix(kShaderInstanceMatMV) << ";\n";
    if (needsInvTrans)
        text << "    " << member << "highp mat4 " << Matrix(kShaderInstanceMatInvTransMV) << ";\n";
    CloseMatrixGroup(text, blocks);

    text << attribute << "highp vec4 _glesVertex;\n";
    text << attribute << "mediump vec3 _glesNormal;\n";
    if (key.flags & kFFNoVertexColor)
        text << "uniform lowp vec4 _glesFFColor;\n";
    else
        text << attribute << "lowp vec4 _glesColor;\n";
    text << varying << "lowp vec4 v_color;\n";

    // The fragment generator declares these two varyings under the same condition. An input there
    // without a matching output here would fail the link.
    if (key.fogMode > 0)
    {
        text << "uniform highp vec4 _glesFogParams;\n";
        text << "uniform lowp vec4 _glesFogColor;\n";
        text << varying << "lowp vec4 _glesFogColorPreMul;\n";
        text << varying << "lowp vec4 _glesFogVar;\n";
    }

    for (int k = 0; k < key.unitCount; ++k)
    {
        // Coordinates that go through a matrix get more precision, since error in them is scaled
        // by the product.
        text << attribute << (key.UsesTexMatrix(k) ? "highp" : "mediump") << " vec4 _glesMultiTexCoord" << k << ";\n";
        // The type and name chosen here must agree with the loop in the fragment generator, which
        // tests the key in the same order.
        text << varying;
        if (key.IsCube(k))
            text << "highp vec3 v_texCoord";
        else if (key.texGen[k] == kTexGenObjectLinear)
            text << "highp vec4 v_texGenObjCoord";
        else
            text << "mediump vec2 v_texCoord";
        text << k << ";\n";
    }

    // A uniform block may not be empty in GLSL, so the group is opened only when at least one unit
    // will put a matrix in it.
    if (anyTexMatrix)
    {
        const char* uvMember = OpenMatrixGroup(text, kFFUVTransformBlockName, blocks);
        for (int k = 0; k < key.unitCount; ++k)
        {
            if (ReadsTexMatrix(key, k))
                text << uvMember << "highp mat4 " << TextureMatrix(k) << ";\n";
        }
        CloseMatrixGroup(text, blocks);
    }

    if (lighting)
        WriteLightingDeclarations(text, key);

    text << "void main()\n{\n";
    text << "    gl_Position = " << Matrix(kShaderInstanceMatMVP) << " * _glesVertex;\n";
    // GL leaves the point size undefined if the shader does not write it, so point draws set it.
    if (key.flags & kFFPoints)
        text << "    gl_PointSize = 1.0;\n";
    // Gives both colour sources one name, so that the lighting text need not know where the colour
    // came from.
    if (key.flags & kFFNoVertexColor)
        text << "    vec4 vertexColor = _glesFFColor;\n";
    else
        text << "    vec4 vertexColor = _glesColor;\n";
    if (needsEye)
        text << "    highp vec4 eyePosition  = " << Matrix(kShaderInstanceMatMV) << " * _glesVertex;\n";

    // Has to come after eyePosition, which the reflection modes read.
    for (int k = 0; k < key.unitCount; ++k)
        WriteTexCoordTransform(text, key, k);

    if (key.fogMode > 0)
        WriteFog(text, key.fogMode);

    if (lighting)
        WriteLitColor(text, key);
    else
        text << "    v_color = vertexColor;\n";
    text << "}\n";
    return text.str();
}

// Starts from the vertex colour, runs each unit's combiner over it in turn, then applies fog and
// the alpha test. Each floating-point declaration names its precision because GLSL ES gives
// fragment shaders no default for floats. Key members read here must be compared by
// FixedFunctionFragmentOrder.
std::string GenerateFixedFunctionFragmentShader(const FixedFunctionKey& key, int glslVersion)
{
    const bool es3 = glslVersion >= 300;
    const char* varying = es3 ? "in " : "varying ";
    // GLSL ES 3.00 dropped gl_FragColor, so the newer text declares an output of its own.
    const char* output = es3 ? "_glesFragColor" : "gl_FragColor";
    const bool alphaTest = HasAlphaTest(key.alphaFunc);

    std::ostringstream text;
    if (es3)
        text << "#version " << glslVersion << " es\n";
    text << varying << "lowp vec4 v_color;\n";
    if (alphaTest)
        text << "uniform lowp float _glesAlphaTestReference;\n";
    if (key.fogMode > 0)
    {
        text << varying << "lowp vec4 _glesFogColorPreMul;\n";
        text << varying << "lowp vec4 _glesFogVar;\n";
    }
    for (int k = 0; k < key.unitCount; ++k)
    {
        text << varying;
        if (key.IsCube(k))
            text << "highp vec3 v_texCoord";
        else if (key.texGen[k] == kTexGenObjectLinear)
            text << "highp vec4 v_texGenObjCoord";
        else
            text << "mediump vec2 v_texCoord";
        text << k << ";\n";
        text << (key.IsCube(k) ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler") << k << ";\n";
        text << "uniform lowp vec4 _glesTextureEnvColor" << k << ";\n";
    }
    if (es3)
        text << "out lowp vec4 _glesFragColor;\n";

    text << "void main()\n{\n";
    text << "    lowp vec4 color = v_color;\n";
    for (int k = 0; k < key.unitCount; ++k)
    {
        // Declares the projected coordinate under the name the other units have as a varying, so
        // the lookup below is written one way for all of them.
        if (!key.IsCube(k) && key.texGen[k] == kTexGenObjectLinear)
            text << "\thighp vec2 v_texCoord" << k << " = v_texGenObjCoord" << k << ".xy / v_texGenObjCoord" << k
                 << ".w;\n";
    }
    for (int k = 0; k < key.unitCount; ++k)
    {
        // GLSL ES 3.00 has one overloaded lookup function, while 1.00 has a separate one for each
        // sampler type.
        const char* lookup = es3 ? "texture" : (key.IsCube(k) ? "textureCube" : "texture2D");
        text << "    {\n        /* Combiner " << k << " */\n";
        // The local named texture hides the function only after its own initializer, so the lookup
        // still resolves. The braces around each unit end its scope before the next unit.
        text << "        lowp vec4 texture = " << lookup << "(u_sampler" << k << ", v_texCoord" << k << ");\n";
        // Copied before color is written, so a separate alpha statement still sees the previous
        // unit's result and not the rgb just stored. With no units at all, color simply stays
        // v_color.
        text << "        lowp vec4 prev = " << (k == 0 ? "v_color" : "color") << ";\n";
        if (key.colorCombiner[k] == key.alphaCombiner[k])
        {
            EmitCombinerStatement(text, k, key.colorCombiner[k], kCombinerTargetRGBA);
        }
        else
        {
            // Colour goes first: a dot3 colour combiner writes all four components, and a
            // different alpha combiner must then be able to replace the alpha.
            EmitCombinerStatement(text, k, key.colorCombiner[k], kCombinerTargetRGB);
            EmitCombinerStatement(text, k, key.alphaCombiner[k], kCombinerTargetAlpha);
        }
        text << "    }\n";
    }

    if (key.fogMode > 0)
        text << "    " << output << " = color * _glesFogVar + _glesFogColorPreMul;\n";
    else
        text << "    " << output << " = color;\n";

    if (alphaTest)
    {
        // The test reads color.a, the value before fog. For function 7 the text is "if (color.a
        // <_glesAlphaTestReference)" followed by the discard, while function 1 discards without a
        // condition.
        if (key.alphaFunc == kAlphaFuncNever)
            text << "        discard;\n";
        else
            text << "    if (color.a " << AlphaRejectOperator(key.alphaFunc) << "_glesAlphaTestReference)\n"
                 << "        discard;\n";
    }
    text << "}\n";
    return text.str();
}

// Decodes the packed combiner and writes one assignment. In 0x01010100 source A is 1, source B is
// 0, both modifiers are 0, the operation is 1 and the scale is 1, so the RGBA target gets "color =
// (texture).rgba * (prev).rgba;".
void EmitCombinerStatement(std::ostringstream& text, int unit, uint32_t combiner, CombinerTarget target)
{
    const uint32_t sourceB = combiner & 0x3;
    const int modifierB = int((combiner >> 2) & 0x3F);
    const uint32_t sourceA = (combiner >> 16) & 0x3;
    const int modifierA = int((combiner >> 18) & 0x3F);
    const int scale = int(combiner >> 24);
    int operation = int((combiner >> 8) & 0xFF);
    // The plain form has no fields for a third operand.
    uint32_t sourceC = combiner;
    int modifierC = operation & ~1;

    // Bit 15 marks the three-operand form, which reuses the operation byte for source C, its
    // modifier and the function. 0x01018100 has source C 1 with modifier 1 and function 0, giving
    // "mix((prev).rgba, (texture).rgba, (texture).a)".
    if (combiner & 0x8000)
    {
        sourceC = (combiner >> 8) & 0x3;
        modifierC = 1 + 2 * int((combiner >> 11) & 1) + 4 * int((combiner >> 12) & 1);
        switch ((combiner >> 13) & 0x3)
        {
        case 0:
            operation = 5;
            break;
        case 1:
            operation = 8;
            break;
        case 3:
            operation = 9;
            break;
        default:
            LogString(kLogModeError, "Combiner function not supported by OpenGLES, defaulting to LERP!");
            operation = 5;
            break;
        }
    }
    else if (operation == 6 || operation == 7)
    {
        // Dot3 writes the whole colour from the colour combiner; an alpha
        // combiner has nothing left to write.
        if (target == kCombinerTargetAlpha)
            return;
        // Widening the target has to happen before type and the left side are derived from it
        // below.
        target = kCombinerTargetRGBA;
    }

    // Each lambda writes into the text when it is called, so the order of calls in the cases is
    // the order of operands in the shader.
    auto a = [&](CombinerTarget t) { EmitCombinerOperand(text, unit, t, modifierA, sourceA); };
    auto b = [&](CombinerTarget t) { EmitCombinerOperand(text, unit, t, modifierB, sourceB); };
    auto c = [&](CombinerTarget t) { EmitCombinerOperand(text, unit, t, modifierC, sourceC); };
    const char* type = TargetType(target);

    text << "        color";
    if (target == kCombinerTargetRGB)
        text << ".rgb";
    else if (target == kCombinerTargetAlpha)
        text << ".a";
    text << " = ";
    switch (operation)
    {
    case 0:
        a(target);
        break;
    case 1:
        a(target);
        text << " * ";
        b(target);
        break;
    case 2:
        // The parentheses here and in the other sums make the scale appended at the end multiply
        // the whole result, not just the last operand.
        text << "(";
        a(target);
        text << " + ";
        b(target);
        text << ")";
        break;
    case 3:
        // Adds with a bias of one half, so an operand at 0.5 changes nothing: 0.75 and 0.5 give
        // 0.75.
        text << "(";
        a(target);
        text << " + ";
        b(target);
        text << " - " << type << "(0.5))";
        break;
    case 4:
        text << "(";
        a(target);
        text << " - ";
        b(target);
        text << ")";
        break;
    case 5:
        // B is written first because mix returns its first argument at weight 0: the result is A *
        // C + B * (1 - C). C is asked for as a single alpha whatever the target, so it is one
        // weight for all components.
        text << "mix(";
        b(target);
        text << ", ";
        a(target);
        text << ", ";
        c(kCombinerTargetAlpha);
        text << ")";
        break;
    case 6:
        // Maps both operands from 0..1 to -1..1: the two subtractions of 0.5 and the factor 4
        // equal (2a - 1) * (2b - 1) for each component. This form keeps the alpha of A, while
        // operation 7 puts the dot product in all four components.
        text << "vec4(vec3(4.0 * dot(";
        a(kCombinerTargetRGB);
        text << " - vec3(0.5), ";
        b(kCombinerTargetRGB);
        text << " - vec3(0.5))), ";
        a(kCombinerTargetAlpha);
        text << ")";
        break;
    case 7:
        text << "vec4(4.0 * dot(";
        a(kCombinerTargetRGB);
        text << " - vec3(0.5), ";
        b(kCombinerTargetRGB);
        text << " - vec3(0.5)))";
        break;
    case 8:
    case 9:
        // Multiplies A by C, then adds B for operation 8 or subtracts it for 9. Unlike in the mix
        // case, C takes the width of the target.
        text << "(";
        a(target);
        text << " * ";
        c(target);
        text << (operation == 8 ? " + " : " - ");
        b(target);
        text << ")";
        break;
    default:
        LogStringFormat(kLogModeError, 0, "Error: Unsupported combiner operation %d\n", operation);
        // A constant of the right width keeps the shader compiling after the error has been
        // logged.
        text << type << "(1.0)";
        break;
    }
    // The scale is the top byte as a plain number: 2 appends " * float(2.0)", and 1 is left out as
    // it would change nothing.
    if (scale != 1)
        text << " * float(" << scale << ".0)";
    text << ";\n";
}

// Writes one operand as a parenthesized source followed by a swizzle that fits the target.
// Modifier 3 on source 1 for an RGB target gives "(vec4(1.0) - texture).aaa".
void EmitCombinerOperand(std::ostringstream& text, int unit, CombinerTarget target, int modifier, uint32_t source)
{
    text << "(";
    if (modifier == 2 || modifier == 3)
        text << "vec4(1.0) - ";
    // Each unit has its own environment colour, so the name ends in the unit number.
    if (source == 2)
    {
        text << "_glesTextureEnvColor" << unit;
    }
    else if (const char* name = SourceName(source))
    {
        text << name;
    }
    else
    {
        PrintConsole("Error: Unsupported combiner source %d\n", int(source));
        text << "vec4(1.0)";
    }
    text << ")";
    if (modifier > 3)
        return;
    // Modifiers 1 and 3 spread alpha over the target's width. For an alpha target the colour and
    // alpha modifiers give the same text, since only .a can be read.
    const bool alpha = modifier == 1 || modifier == 3;
    if (target == kCombinerTargetRGBA)
        text << (alpha ? ".aaaa" : ".rgba");
    else if (target == kCombinerTargetRGB)
        text << (alpha ? ".aaa" : ".rgb");
    else
        text << ".a";
}
