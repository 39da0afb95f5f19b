// Material-property animation on a mesh renderer whose materials have real
// shader properties (OpenGL ES 2.0 device on Mesa): reads fall back to the
// first material having the property, writes go into the property block and
// leave the shared material alone, and a block entry new to the block starts
// from the material's value, so that animating one channel keeps the others.
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/mesh/tests/MeshMesaFixture.h"
#include "runtime/render/RendererAnimationBinding.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/Shader.h"

namespace
{
const char kTintedShader[] = R"(Shader "Test/Tinted" {
Properties { _Color ("Colour", Color) = (0.25, 0.5, 0.75, 1) _Glossiness ("Gloss", Float) = 0.625 }
SubShader { Pass { Color [_Color] } }
})";

class RendererMaterialBindingMesaTest : public MeshMesaTest
{
protected:
    void SetUp() override
    {
        MeshMesaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Tintwork::InitializeModule();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        Shader::RegisterClass();
        Qorta::Material::RegisterClass();
        RegisterAllClasses();
        m_Binding = AnimationBindingRegistryInstance().GetBinding(kBindingTypeRendererMaterialProperty);
    }
    void TearDown() override
    {
        for (Qorta::Material* material : m_Materials)
        {
            Shader* shader = material->GetShader();
            DestroyObjectNoChecks(material);
            if (shader != nullptr)
                DestroyObjectNoChecks(shader);
        }
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        MeshMesaTest::TearDown();
        ShutdownShaders();
    }
    Qorta::Material* NewTintedMaterial()
    {
        Qorta::Material* material = Qorta::Material::CreateWithString(kTintedShader, 0);
        m_Materials.push_back(material);
        return material;
    }
    CurveTarget Bind(Renderer& renderer, const char* path)
    {
        GenericBinding binding;
        EXPECT_TRUE(m_Binding->ParseAttribute(path, false, binding)) << path;
        CurveTarget target;
        EXPECT_EQ(m_Binding->Resolve(renderer, binding, target), kBoundValueFloat);
        return target;
    }

    IAnimationBinding* m_Binding = nullptr;
    std::vector<Qorta::Material*> m_Materials;
};
} // namespace

TEST_F(RendererMaterialBindingMesaTest, ReadsComeFromTheBlockThenTheFirstMaterialHavingTheProperty)
{
    ASSERT_NE(m_Binding, nullptr);
    Qorta::Material* tinted = NewTintedMaterial();
    ASSERT_TRUE(tinted->HasProperty(FastPropertyName("_Glossiness")));
    MeshRenderer* renderer = NewMeshObject("r", NewQuadMesh("quad"));
    renderer->SetMaterialCount(3);
    renderer->SetMaterialSlot(1, PPtr<Qorta::Material>(tinted));

    const CurveTarget green = Bind(*renderer, "material._Color.g");
    const CurveTarget gloss = Bind(*renderer, "material._Glossiness");
    // Before any write: the material's values, and no block.
    EXPECT_EQ(m_Binding->ReadFloat(green), 0.5f);
    EXPECT_EQ(m_Binding->ReadFloat(gloss), 0.625f);
    EXPECT_EQ(renderer->BaseRenderer::GetPropertyBlock(), nullptr);

    m_Binding->WriteFloat(gloss, 0.125f);
    EXPECT_EQ(m_Binding->ReadFloat(gloss), 0.125f);
    EXPECT_EQ(tinted->GetFloat(FastPropertyName("_Glossiness")), 0.625f) << "the shared material is left alone";
    EXPECT_NE(renderer->GetPropertyBlockHash(), 0u);
    // A property no material has reads 0.
    EXPECT_EQ(m_Binding->ReadFloat(Bind(*renderer, "material._Missing.x")), 0.0f);
}

TEST_F(RendererMaterialBindingMesaTest, AnimatingOneChannelKeepsTheMaterialsOthers)
{
    Qorta::Material* tinted = NewTintedMaterial();
    MeshRenderer* renderer = NewMeshObject("r", NewQuadMesh("quad"));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(tinted));

    // An alpha fade keeps the colour's rgb.
    m_Binding->WriteFloat(Bind(*renderer, "material._Color.a"), 0.5f);
    ColorRGBAf seen;
    ASSERT_TRUE(renderer->BaseRenderer::GetPropertyBlock()->GetColor(FastPropertyName("_Color"), seen));
    EXPECT_EQ(seen, ColorRGBAf(0.25f, 0.5f, 0.75f, 0.5f));

    // A vector no material has starts from 0 (its name known to the shader
    // system: an unknown name binds to the ID no shader reads).
    const FastPropertyName offset("_MainTex_ST");
    m_Binding->WriteFloat(Bind(*renderer, "material._MainTex_ST.z"), 3.0f);
    const float* value = renderer->BaseRenderer::GetPropertyBlock()->FindVector(offset);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value[0], 0.0f);
    EXPECT_EQ(value[2], 3.0f);
    EXPECT_EQ(value[3], 0.0f);
}
