/*
 * Draws one video picture as a textured rectangle, with its planes held in OpenGL textures that
 * the node creates and deletes itself. setPlanes() uploads the planes only when their key changes,
 * hands the wrapped textures to the material and then fits the rectangle to the target. It needs a
 * current OpenGL context and returns false without one.
 */
#include "YuvPictureNode.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGTexture>
#include <qsgtexture_platform.h>

namespace {

// Desktop GL / GLES 3 names QOpenGLFunctions' ES 2 headers may lack.
constexpr GLenum kUnpackRowLength = 0x0CF2;
// kRed and kRg describe the bytes handed over, kR8 and kRg8 the storage inside the texture.
constexpr GLenum kRed = 0x1903;
constexpr GLenum kRg = 0x8227;
constexpr GLint kR8 = 0x8229;
constexpr GLint kRg8 = 0x822B;

} // namespace

YuvPictureNode::YuvPictureNode(QQuickWindow *window)
    : m_window(window)
    , m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4)
{
    // Four corners drawn as a strip make the two triangles of the rectangle.
    m_geometry.setDrawingMode(QSGGeometry::DrawTriangleStrip);
    setGeometry(&m_geometry);
    setMaterial(&m_material);
}

YuvPictureNode::~YuvPictureNode()
{
    release();
}

void YuvPictureNode::release()
{
    // The wrappers go first: they refer to the GL textures but do not own them, so the names need
    // their own glDeleteTextures below.
    for (QSGTexture *&t : m_textures) {
        delete t;
        t = nullptr;
    }
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    for (unsigned int &id : m_ids) {
        if (id && gl)
            gl->functions()->glDeleteTextures(1, &id);
        id = 0;
    }
}

bool YuvPictureNode::setPlanes(const VideoPlanes &planes, const QRectF &target)
{
    if (!QOpenGLContext::currentContext())
        return false;
    if (planes.key() != m_key) {
        m_key = planes.key();
        for (int i = 0; i < planes.planeCount(); ++i) {
            if (!upload(i, planes))
                return false;
        }
        // upload() may have replaced wrappers, so the material gets the pointers again. With NV12
        // the third is null, even if an earlier three-plane picture left a texture there.
        const bool two = planes.layout() == VideoPlanes::Layout::Nv12;
        m_material.setPlanes(m_textures[0], m_textures[1], two ? nullptr : m_textures[2], two);
        m_material.setColourMatrix(ColourMatrix::yuvToRgb(planes.standard(), planes.fullRange()));
        markDirty(QSGNode::DirtyMaterial);
    }
    // Done even for an unchanged key, because the target can move or resize while the same picture
    // stays.
    QSGGeometry::updateTexturedRectGeometry(&m_geometry, target, QRectF(0, 0, 1, 1));
    markDirty(QSGNode::DirtyGeometry);
    return true;
}

bool YuvPictureNode::upload(int plane, const VideoPlanes &planes)
{
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    const QSize size = planes.planeSize(plane);
    // The second NV12 plane interleaves two colour values per pixel; other planes carry one byte
    // per pixel.
    const int channels = planes.layout() == VideoPlanes::Layout::Nv12 && plane == 1 ? 2 : 1;
    // The scene graph uses the same context, so the binding and unpack settings changed here are
    // saved and put back after the upload.
    GLint oldBinding = 0, oldRowLength = 0, oldAlignment = 4;
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldBinding);
    f->glGetIntegerv(kUnpackRowLength, &oldRowLength);
    f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    const bool fresh = !m_ids[plane] || m_sizes[plane] != size || m_channels[plane] != channels;
    if (fresh) {
        // A wrapper is made for a fixed size, so it is dropped on a change, while the GL name is
        // kept and given new storage.
        delete m_textures[plane];
        m_textures[plane] = nullptr;
        if (!m_ids[plane])
            f->glGenTextures(1, &m_ids[plane]);
    }
    f->glBindTexture(GL_TEXTURE_2D, m_ids[plane]);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length counts pixels, not bytes: a stride of 1920 with two channels gives 960. Alignment
    // 1 keeps GL from rounding that step up.
    f->glPixelStorei(kUnpackRowLength, planes.stride(plane) / channels);
    const GLenum format = channels == 2 ? kRg : kRed;
    if (fresh) {
        f->glTexImage2D(GL_TEXTURE_2D, 0, channels == 2 ? kRg8 : kR8, size.width(),
                        size.height(), 0, format, GL_UNSIGNED_BYTE, planes.data(plane));
    } else {
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), format,
                           GL_UNSIGNED_BYTE, planes.data(plane));
    }
    f->glPixelStorei(kUnpackRowLength, oldRowLength);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
    f->glBindTexture(GL_TEXTURE_2D, GLuint(oldBinding));
    if (fresh) {
        // Remembered so that the next picture of the same size and channels only overwrites the
        // existing storage.
        m_sizes[plane] = size;
        m_channels[plane] = channels;
        m_textures[plane] =
            QNativeInterface::QSGOpenGLTexture::fromNative(m_ids[plane], m_window, size);
        if (!m_textures[plane])
            return false;
        m_textures[plane]->setFiltering(QSGTexture::Linear);
        m_textures[plane]->setHorizontalWrapMode(QSGTexture::ClampToEdge);
        m_textures[plane]->setVerticalWrapMode(QSGTexture::ClampToEdge);
    }
    return true;
}
