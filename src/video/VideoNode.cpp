/*
 * Builds the child nodes in painting order, bars first and overlay last, and later changes their
 * rectangles and textures. An update shows the picture through setPicture() or setPlanes(), and
 * each clears what the other had put up. The overlay is set separately. Textures are made anew
 * when a key differs from the stored one, so a repaint or a resize alone uploads no picture again.
 */
#include "VideoNode.h"

#include "SoftwarePictureNode.h"
#include "VideoPlanes.h"
#include "YuvPictureNode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

VideoNode::VideoNode(QQuickWindow *window)
    : m_window(window)
    , m_barA(window->createRectangleNode())
    , m_barB(window->createRectangleNode())
    , m_overlay(window->createImageNode())
{
    m_barA->setColor(Qt::black);
    m_barB->setColor(Qt::black);
    appendChildNode(m_barA);
    appendChildNode(m_barB);
    // Either m_software or m_texture is set here for good; the methods below test these pointers
    // to tell which way to draw.
    if (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        m_software = new SoftwarePictureNode(window);
        appendChildNode(m_software);
    } else {
        m_texture = window->createImageNode();
        m_texture->setFiltering(QSGTexture::Nearest);
        // The node deletes its old texture when it is given a new one, so setTexture() below needs
        // no cleanup.
        m_texture->setOwnsTexture(true);
        appendChildNode(m_texture);
    }
    m_overlay->setOwnsTexture(true);
    appendChildNode(m_overlay);
    // Image nodes always hold a texture; an empty rectangle hides them.
    QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    m_overlay->setTexture(window->createTextureFromImage(none));
    m_overlay->setRect(QRectF());
    if (m_texture) {
        m_texture->setTexture(window->createTextureFromImage(none));
        m_texture->setRect(QRectF());
    }
}

void VideoNode::setBars(const QRectF &item, const QRectF &target, bool picture)
{
    if (!picture) {
        m_barA->setRect(item);
        m_barB->setRect(QRectF());
    } else if (target.width() < item.width()) { // bars left and right
        // For an item 1000 wide and a target from 100 to 900, the bars cover 0 to 100 and 900 to
        // 1000.
        m_barA->setRect(QRectF(item.left(), item.top(), target.left() - item.left(), item.height()));
        m_barB->setRect(QRectF(target.right(), item.top(), item.right() - target.right(),
                               item.height()));
    } else { // bars above and below
        // A target that fills the item also comes here and gives two bars of zero height.
        m_barA->setRect(QRectF(item.left(), item.top(), item.width(), target.top() - item.top()));
        m_barB->setRect(QRectF(item.left(), target.bottom(), item.width(),
                               item.bottom() - target.bottom()));
    }
}

void VideoNode::dropPlanes()
{
    if (!m_yuv)
        return;
    removeChildNode(m_yuv);
    delete m_yuv;
    m_yuv = nullptr;
}

void VideoNode::setPicture(const QRectF &item, const QImage &picture, const QRectF &target)
{
    setBars(item, target, !picture.isNull());
    dropPlanes();
    if (m_software) {
        m_software->setPicture(picture, picture.isNull() ? QRectF() : target);
        return;
    }
    if (picture.isNull()) {
        m_texture->setRect(QRectF());
        return;
    }
    // The key outlasts a null picture or a spell of planes, as the texture does, so the same image
    // can return without an upload.
    if (picture.cacheKey() != m_pictureKey) {
        m_pictureKey = picture.cacheKey();
        m_texture->setTexture(m_window->createTextureFromImage(picture));
    }
    m_texture->setRect(target);
}

bool VideoNode::setPlanes(const QRectF &item, const VideoPlanes &planes, const QRectF &target)
{
    if (!m_texture)
        return false; // the software adaptation draws images only
    setBars(item, target, true);
    m_texture->setRect(QRectF());
    if (!m_yuv) {
        m_yuv = new YuvPictureNode(m_window);
        // Placed right after the image node to stay below the overlay, which was appended last.
        insertChildNodeAfter(m_yuv, m_texture);
    }
    if (m_yuv->setPlanes(planes, target))
        return true;
    // The image rectangle is already empty, so no picture shows until the next setPicture() or
    // successful setPlanes().
    dropPlanes();
    return false;
}

void VideoNode::setOverlay(const QString &key, const QRectF &area,
                           const std::function<QImage()> &make)
{
    // Hiding keeps key and texture; the same key shown later does not call make() again.
    if (key.isEmpty()) {
        m_overlay->setRect(QRectF());
        return;
    }
    if (key != m_overlayKey) {
        m_overlayKey = key;
        m_overlay->setTexture(m_window->createTextureFromImage(make()));
    }
    m_overlay->setRect(area);
}
