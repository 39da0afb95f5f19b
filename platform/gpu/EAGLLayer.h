// The layer an OpenGL ES display draws on: its bounds in points, its contents
// scale, whether it is opaque and the drawable's properties. The drawable is
// bounds x scale pixels; there is no window behind it, so its storage is an
// offscreen renderbuffer (EAGLContext::RenderbufferStorageFromLayer).
#pragma once

enum EAGLColorFormat
{
    kEAGLColorFormatRGBA8,
    kEAGLColorFormatRGB565,
};

class EAGLLayer
{
public:
    EAGLLayer() = default;
    EAGLLayer(float width, float height, float contentsScale)
        : m_Width(width), m_Height(height), m_ContentsScale(contentsScale) {}

    float BoundsWidth() const { return m_Width; }
    float BoundsHeight() const { return m_Height; }
    void SetBounds(float width, float height) { m_Width = width, m_Height = height; }
    float ContentsScale() const { return m_ContentsScale; }
    void SetContentsScale(float scale) { m_ContentsScale = scale; }

    bool IsOpaque() const { return m_Opaque; }
    void SetOpaque(bool opaque) { m_Opaque = opaque; }
    // The drawable properties: retained backing and colour format.
    bool RetainedBacking() const { return m_RetainedBacking; }
    EAGLColorFormat ColorFormat() const { return m_ColorFormat; }
    void SetDrawableProperties(bool retainedBacking, EAGLColorFormat format)
    {
        m_RetainedBacking = retainedBacking;
        m_ColorFormat = format;
    }

    // Pixels, truncated as the system sizes drawables.
    int DrawableWidth() const { return int(m_Width * m_ContentsScale); }
    int DrawableHeight() const { return int(m_Height * m_ContentsScale); }

private:
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    float m_ContentsScale = 1.0f;
    bool m_Opaque = false;
    bool m_RetainedBacking = false;
    EAGLColorFormat m_ColorFormat = kEAGLColorFormatRGBA8;
};
