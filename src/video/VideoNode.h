#pragma once

#include <QImage>
#include <QRectF>
#include <QSGNode>

#include <functional>

class QQuickWindow;
class QSGImageNode;
class QSGRectangleNode;
class SoftwarePictureNode;
class VideoPlanes;
class YuvPictureNode;

// The video item's part of the scene graph: two black bars beside the
// picture (never a fill under it), the picture, and the status overlay.
// On the software adaptation the picture is drawn straight from the
// converted image (SoftwarePictureNode); on a GPU it is a texture, or
// (OpenGL) the decoded planes converted by a shader (YuvPictureNode).
// Threading: the scene graph's thread, inside updatePaintNode (the GUI
// thread waits) and while rendering; no lock.
class VideoNode : public QSGNode
{
public:
    explicit VideoNode(QQuickWindow *window);

    // `target` is where the picture goes inside `item`; a null picture
    // leaves the whole item black.
    void setPicture(const QRectF &item, const QImage &picture, const QRectF &target);
    // The same for planes, converted by the GPU (OpenGL only); false when
    // they cannot be drawn here (the caller then asks for RGB pictures).
    bool setPlanes(const QRectF &item, const VideoPlanes &planes, const QRectF &target);
    // An empty key shows no overlay; `make` draws it when the key changed.
    void setOverlay(const QString &key, const QRectF &area, const std::function<QImage()> &make);

private:
    void setBars(const QRectF &item, const QRectF &target, bool picture);
    void dropPlanes();

    QQuickWindow *m_window;
    QSGRectangleNode *m_barA;
    QSGRectangleNode *m_barB;
    SoftwarePictureNode *m_software = nullptr;
    QSGImageNode *m_texture = nullptr;
    YuvPictureNode *m_yuv = nullptr; // made with the first planes
    QSGImageNode *m_overlay;
    qint64 m_pictureKey = 0;
    QString m_overlayKey;
};
