#include "SoftwarePictureNode.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>

SoftwarePictureNode::SoftwarePictureNode(QQuickWindow *window)
    : m_window(window)
{
}

void SoftwarePictureNode::setPicture(const QImage &picture, const QRectF &target)
{
    m_picture = picture;
    m_target = target;
    markDirty(QSGNode::DirtyMaterial);
}

void SoftwarePictureNode::render(const RenderState *state)
{
    if (m_picture.isNull())
        return;
    QSGRendererInterface *rif = m_window->rendererInterface();
    auto *painter = static_cast<QPainter *>(
        rif->getResource(m_window, QSGRendererInterface::PainterResource));
    if (!painter)
        return;
    // The clip first: it is given in window coordinates.
    if (const QRegion *clip = state->clipRegion(); clip && !clip->isEmpty())
        painter->setClipRegion(*clip, Qt::ReplaceClip);
    painter->setTransform(matrix()->toTransform());
    painter->setOpacity(inheritedOpacity());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (m_target.size() == QSizeF(m_picture.size())
        && painter->transform().type() <= QTransform::TxTranslate)
        painter->drawImage(m_target.topLeft(), m_picture);
    else
        painter->drawImage(m_target, m_picture, QRectF(m_picture.rect()));
}

QSGRenderNode::StateFlags SoftwarePictureNode::changedStates() const
{
    return {};
}

QSGRenderNode::RenderingFlags SoftwarePictureNode::flags() const
{
    return BoundedRectRendering | OpaqueRendering;
}

QRectF SoftwarePictureNode::rect() const
{
    return m_target;
}
