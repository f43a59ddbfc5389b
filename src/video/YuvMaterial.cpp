/*
 * Lets the scene graph draw a picture from up to three plane textures. The material holds the
 * texture pointers, the colour matrix and the plane flag; the shader copies these into its uniform
 * block and picks a texture for each sampler. It reads them from the material it is handed at each
 * update, so it keeps no picture state of its own.
 */
#include "YuvMaterial.h"

#include <QSGMaterialShader>
#include <QtCore/qglobal.h>
#include <QtCore/qresource.h>
#include <QSGTexture>

#include <cstring>

// The shaders are a resource of this static library: it is registered
// before the first shader is made.
static void initVideoShaders()
{
    // Q_INIT_RESOURCE declares an external function, so it has to be expanded outside any
    // namespace.
    Q_INIT_RESOURCE(podscope_video_shaders);
}

namespace {

// Uniform block of yuv.vert/yuv.frag: qt_Matrix, colourMatrix, qt_Opacity,
// twoPlanes (std140 offsets).
constexpr int kMatrixOffset = 0;
constexpr int kColourOffset = 64;
constexpr int kOpacityOffset = 128;
constexpr int kTwoPlanesOffset = 132;

class YuvShader : public QSGMaterialShader
{
public:
    YuvShader()
    {
        static const bool registered = (initVideoShaders(), true);
        Q_UNUSED(registered);
        setShaderFileName(VertexStage, QStringLiteral(":/podscope/video/shaders/yuv.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/podscope/video/shaders/yuv.frag.qsb"));
    }

    bool updateUniformData(RenderState &state, QSGMaterial *newMaterial, QSGMaterial *) override
    {
        QByteArray *buf = state.uniformData();
        // The block must reach the end of its last value, 132 + 4 = 136 bytes, before anything is
        // copied.
        if (buf->size() < kTwoPlanesOffset + 4)
            return false;
        auto *m = static_cast<YuvMaterial *>(newMaterial);
        // The matrix may be skipped while unchanged; the other values are written each time, since
        // the material may be a different one.
        if (state.isMatrixDirty())
            std::memcpy(buf->data() + kMatrixOffset, state.combinedMatrix().constData(), 64);
        std::memcpy(buf->data() + kColourOffset, m->colourMatrix().constData(), 64);
        const float opacity = state.opacity();
        std::memcpy(buf->data() + kOpacityOffset, &opacity, 4);
        const float two = m->twoPlanes() ? 1.0f : 0.0f;
        std::memcpy(buf->data() + kTwoPlanesOffset, &two, 4);
        return true;
    }

    void updateSampledImage(RenderState &, int binding, QSGTexture **texture,
                            QSGMaterial *newMaterial, QSGMaterial *) override
    {
        // Samplers count from binding 1: binding 1 takes plane 0, binding 3 takes plane 2.
        auto *m = static_cast<YuvMaterial *>(newMaterial);
        // NV12 has no third plane: its sampler reads the second, unused.
        QSGTexture *t = m->plane(binding - 1);
        *texture = t ? t : m->plane(1);
    }
};

} // namespace

YuvMaterial::YuvMaterial()
{
    setFlag(Blending, false);
}

QSGMaterialType *YuvMaterial::type() const
{
    // The address of this one static identifies the material type, so all instances share it and
    // the casts from QSGMaterial in this code hold.
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader *YuvMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new YuvShader;
}

int YuvMaterial::compare(const QSGMaterial *other) const
{
    const auto *o = static_cast<const YuvMaterial *>(other);
    // The first plane whose texture differs decides, by pointer value and not by contents.
    for (int i = 0; i < 3; ++i) {
        if (m_planes[i] != o->m_planes[i])
            return m_planes[i] < o->m_planes[i] ? -1 : 1;
    }
    return m_colour == o->m_colour && m_twoPlanes == o->m_twoPlanes ? 0 : 1;
}

void YuvMaterial::setPlanes(QSGTexture *y, QSGTexture *u, QSGTexture *v, bool twoPlanes)
{
    m_planes[0] = y;
    m_planes[1] = u;
    m_planes[2] = v;
    m_twoPlanes = twoPlanes;
}

QSGTexture *YuvMaterial::plane(int index) const
{
    return index >= 0 && index < 3 ? m_planes[index] : nullptr;
}
