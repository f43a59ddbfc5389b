#pragma once

#include <QImage>
#include <QRectF>
#include <QSGNode>

#include <functional>

class QQuickWindow;
class QSGImageNode;
class QSGRectangleNode;
class SoftwarePictureNode;

// The video item's part of the scene graph: two black bars beside the
// picture (never a fill under it), the picture, and the status overlay.
// On the software adaptation the picture is drawn straight from the
// converted image (SoftwarePictureNode); on a GPU it is a texture.
// Threading: the scene graph's thread, inside updatePaintNode (the GUI
// thread waits) and while rendering; no lock.
class VideoNode : public QSGNode
{
public:
    explicit VideoNode(QQuickWindow *window);

    // `target` is where the picture goes inside `item`; a null picture
    // leaves the whole item black.
    void setPicture(const QRectF &item, const QImage &picture, const QRectF &target);
    // An empty key shows no overlay; `make` draws it when the key changed.
    void setOverlay(const QString &key, const QRectF &area, const std::function<QImage()> &make);

private:
    QQuickWindow *m_window;
    QSGRectangleNode *m_barA;
    QSGRectangleNode *m_barB;
    SoftwarePictureNode *m_software = nullptr;
    QSGImageNode *m_texture = nullptr;
    QSGImageNode *m_overlay;
    qint64 m_pictureKey = 0;
    QString m_overlayKey;
};
