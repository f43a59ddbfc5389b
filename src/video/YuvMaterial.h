#pragma once

#include <QMatrix4x4>
#include <QSGMaterial>

class QSGTexture;

// The material of a video picture given as YUV planes: two or three plane
// textures and the colour matrix of the stream; its shader (yuv.vert,
// yuv.frag) converts the colour on the GPU.
// Threading: the scene graph's thread only; no lock.
class YuvMaterial : public QSGMaterial
{
public:
    YuvMaterial();

    QSGMaterialType *type() const override;
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode mode) const override;
    int compare(const QSGMaterial *other) const override;

    // Plane textures (the third may be null for NV12), not owned.
    void setPlanes(QSGTexture *y, QSGTexture *u, QSGTexture *v, bool twoPlanes);
    void setColourMatrix(const QMatrix4x4 &matrix) { m_colour = matrix; }

    QSGTexture *plane(int index) const;
    const QMatrix4x4 &colourMatrix() const { return m_colour; }
    bool twoPlanes() const { return m_twoPlanes; }

private:
    QSGTexture *m_planes[3] = {nullptr, nullptr, nullptr};
    QMatrix4x4 m_colour;
    bool m_twoPlanes = false;
};
