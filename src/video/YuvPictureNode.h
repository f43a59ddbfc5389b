#pragma once

#include "VideoPlanes.h"
#include "YuvMaterial.h"

#include <QRectF>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSize>

class QQuickWindow;
class QSGTexture;

// The video picture where the scene graph draws with OpenGL: the decoded
// planes uploaded as one-channel (Y, U, V) or two-channel (NV12 UV) GL
// textures, reused while the size stays, and converted by YuvMaterial's
// shader. No colour conversion on the CPU. The upload leaves the GL state
// that Qt's renderer tracks (texture binding, unpack settings) as it was.
// Threading: the scene graph's thread, in updatePaintNode with the
// window's GL context current; no lock.
class YuvPictureNode : public QSGGeometryNode
{
public:
    explicit YuvPictureNode(QQuickWindow *window);
    ~YuvPictureNode() override;

    // Uploads the planes and places the picture; false when no GL context
    // is current (nothing is drawn then).
    bool setPlanes(const VideoPlanes &planes, const QRectF &target);

private:
    bool upload(int plane, const VideoPlanes &planes);
    void release();

    QQuickWindow *m_window;
    QSGGeometry m_geometry;
    YuvMaterial m_material;
    unsigned int m_ids[3] = {0, 0, 0};
    QSize m_sizes[3];
    int m_channels[3] = {0, 0, 0};
    QSGTexture *m_textures[3] = {nullptr, nullptr, nullptr};
    qint64 m_key = 0;
};
