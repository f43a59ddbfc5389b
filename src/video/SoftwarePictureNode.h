#pragma once

#include <QImage>
#include <QRectF>
#include <QSGRenderNode>

class QQuickWindow;

// The video picture on the scene graph's software adaptation: drawn with
// the window's own painter straight from the converted image into the
// backing store, with no texture and no copy in between (a texture there
// would copy the picture into a pixmap first). Nearest-pixel scaling, and
// none at all when the converter already made the picture the painted size.
// Threading: created, changed and drawn on the scene graph's thread while
// the GUI thread waits (updatePaintNode) or renders; no lock.
class SoftwarePictureNode : public QSGRenderNode
{
public:
    explicit SoftwarePictureNode(QQuickWindow *window);

    // The picture and where it goes, in item coordinates.
    void setPicture(const QImage &picture, const QRectF &target);

    void render(const RenderState *state) override;
    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;

private:
    QQuickWindow *m_window;
    QImage m_picture;
    QRectF m_target;
};
