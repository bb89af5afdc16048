/*
 * Draws a pane's picture with OpenGL on the user-interface thread. initializeGL builds two shader
 * programs and four textures, then flags the pane's planes and overlay as changed so the next
 * paintGL uploads them. paintGL holds the pane lock throughout: without a picture it fills the
 * pane's background and notice; otherwise it uploads only what changed, draws the YUV picture into
 * its place and blends the overlay over the whole surface. GL objects are freed with the context
 * made current, either when the surface goes or when its context is destroyed first.
 */
#include "services/CVideoPaneGL.h"

#include "services/CVideoPane.h"
#include "services/LiveLog.h"

#include "controls/ControlWindows.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>

#include <algorithm>

namespace {

// Passes clip-space corners through unchanged and hands each corner's texture coordinate on to the
// fragment shaders.
const char* const kVertexShader = R"(
attribute highp vec2 position;
attribute highp vec2 texCoord;
varying highp vec2 coord;
void main()
{
    coord = texCoord;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// ITU-R BT.601 studio range, as the library converts its pictures.
const char* const kYuvShader = R"(
varying highp vec2 coord;
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
void main()
{
    mediump float y = 1.1644 * (texture2D(planeY, coord).r - 0.0625);
    mediump float u = texture2D(planeU, coord).r - 0.5;
    mediump float v = texture2D(planeV, coord).r - 0.5;
    gl_FragColor = vec4(y + 1.5960 * v, y - 0.3918 * u - 0.8130 * v, y + 2.0172 * u, 1.0);
}
)";

// The overlay is stored B, G, R, A in memory and uploaded as RGBA.
const char* const kOverlayShader = R"(
varying highp vec2 coord;
uniform sampler2D overlay;
void main()
{
    gl_FragColor = texture2D(overlay, coord).bgra;
}
)";

// Indexes into m_textures. Y, U and V come first so paintGL can bind them to units 0-2 in one
// loop, matching the sampler units set in initializeGL.
enum Texture { kY, kU, kV, kOverlay };

// Both programs share the vertex shader. Attribute locations are bound before link(), since
// binding only takes effect at link, so DrawQuad can use 0 for position and 1 for texCoord. Any
// compile or link failure is logged and gives null.
std::unique_ptr<QOpenGLShaderProgram> MakeProgram(const char* fragment)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
        qCWarning(lcLive) << "video pane shader:" << program->log();
        return nullptr;
    }
    program->bindAttributeLocation("position", 0);
    program->bindAttributeLocation("texCoord", 1);
    if (!program->link()) {
        qCWarning(lcLive) << "video pane shader:" << program->log();
        return nullptr;
    }
    return program;
}

}  // namespace

CVideoPaneGL::CVideoPaneGL(CVideoPane* pane) : QOpenGLWidget(pane), m_pane(pane)
{
    // Clicks belong to the pane.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CVideoPaneGL::~CVideoPaneGL()
{
    // glDeleteTextures needs this surface's context current.
    makeCurrent();
    ReleaseGL();
    doneCurrent();
}

void CVideoPaneGL::ReleaseGL()
{
    // m_ready is set only after both programs and the textures exist, so nothing is deleted twice
    // or before it was made.
    if (!m_ready)
        return;
    glDeleteTextures(4, m_textures);
    m_yuvProgram.reset();
    m_overlayProgram.reset();
    m_ready = false;
}

void CVideoPaneGL::initializeGL()
{
    initializeOpenGLFunctions();
    // The context can be destroyed before this widget. Its objects are freed then, and
    // initializeGL builds them again for a new context.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        ReleaseGL();
        doneCurrent();
    });
    m_yuvProgram = MakeProgram(kYuvShader);
    m_overlayProgram = MakeProgram(kOverlayShader);
    // m_ready stays false, so paintGL only ever fills the background.
    if (!m_yuvProgram || !m_overlayProgram)
        return;
    glGenTextures(4, m_textures);
    for (int i = 0; i < 4; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        // The picture is scaled linearly; the overlay is drawn pixel for pixel.
        const GLint filter = i == kOverlay ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Sampler units are fixed once here: Y, U, V on units 0, 1, 2 and the overlay on unit 0.
    m_yuvProgram->bind();
    m_yuvProgram->setUniformValue("planeY", 0);
    m_yuvProgram->setUniformValue("planeU", 1);
    m_yuvProgram->setUniformValue("planeV", 2);
    m_overlayProgram->bind();
    m_overlayProgram->setUniformValue("overlay", 0);
    m_overlayProgram->release();
    m_ready = true;
    // New textures: upload what the pane holds at the next paint.
    CAutoLock lock(CVideoPane::PaneLock());
    // Decoding threads set these flags too, so they are written under the pane lock.
    m_pane->m_planesChanged = m_pane->m_overlayChanged = true;
}

void CVideoPaneGL::Upload(unsigned texture, int width, int height, unsigned format, const void* data)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are tightly packed. With the default 4-byte alignment, a 45-byte chroma row would be
    // read as 48 bytes. The texture is re-specified on every upload, so a size change takes
    // effect.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, data);
}

void CVideoPaneGL::DrawQuad(QOpenGLShaderProgram& program, const float* positions)
{
    // Same corner order as the quad's positions: top-left, top-right, bottom-right, bottom-left.
    // Texture row 0, the first row of the top-down data, lands at the top, so no flip is needed.
    static const float kTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    program.bind();
    program.enableAttributeArray(0);
    program.enableAttributeArray(1);
    program.setAttributeArray(0, GL_FLOAT, positions, 2);
    program.setAttributeArray(1, GL_FLOAT, kTexCoords, 2);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    program.disableAttributeArray(0);
    program.disableAttributeArray(1);
    program.release();
}

void CVideoPaneGL::paintGL()
{
    // Held for the whole paint so a decoding thread cannot replace the planes or overlay during an
    // upload.
    CAutoLock lock(CVideoPane::PaneLock());
    CVideoPane& pane = *m_pane;
    if (!m_ready || !pane.m_glPicture) {
        const QColor background = ColorFromRef(pane.m_background);
        glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!pane.m_notice.isEmpty()) {
            QPainter painter(this);
            CVideoPane::DrawNotice(painter, rect(), pane.m_notice);
        }
        return;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    const QSize planes = pane.m_planeSize;
    // Repaints without a new frame reuse the textures. Chroma is half size each way, so a 704x480
    // Y plane has 352x240 U and V planes.
    if (pane.m_planesChanged) {
        Upload(m_textures[kY], planes.width(), planes.height(), GL_LUMINANCE, pane.m_planeY.data());
        Upload(m_textures[kU], planes.width() / 2, planes.height() / 2, GL_LUMINANCE, pane.m_planeU.data());
        Upload(m_textures[kV], planes.width() / 2, planes.height() / 2, GL_LUMINANCE, pane.m_planeV.data());
        pane.m_planesChanged = false;
    }
    if (pane.m_overlayChanged) {
        Upload(m_textures[kOverlay], pane.m_overlaySize.width(), pane.m_overlaySize.height(), GL_RGBA, pane.m_overlay.data());
        pane.m_overlayChanged = false;
    }

    // Widget pixels to clip coordinates (y up).
    const float w = float(width());
    const float h = float(height());
    // For example, in a 200x100 surface, left 50 gives 50/200*2-1 = -0.5 and top 0 gives 1.
    // QRectF::right() is x+width, so the far edge is exact.
    auto quad = [&](const QRectF& r, float* out) {
        const float l = float(r.left()) / w * 2 - 1, rr = float(r.right()) / w * 2 - 1;
        const float t = 1 - float(r.top()) / h * 2, b = 1 - float(r.bottom()) / h * 2;
        const float v[8] = {l, t, rr, t, rr, b, l, b};
        std::copy(v, v + 8, out);
    };

    float picture[8];
    const QRect& place = pane.m_picturePlace;
    // Outside the picture's place the black clear stays visible.
    quad(QRectF(place.x(), place.y(), place.width(), place.height()), picture);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
    }
    DrawQuad(*m_yuvProgram, picture);

    float whole[8];
    quad(QRectF(0, 0, pane.m_overlaySize.width(), pane.m_overlaySize.height()), whole);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_textures[kOverlay]);
    glEnable(GL_BLEND);
    // The result is overlay colour x 1 plus video x overlay alpha. A white texel with alpha 0
    // shows white whatever the video.
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    // The surface stays opaque: the overlay's alpha only weighs the video,
    // it must not let the pane behind the surface show through.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    DrawQuad(*m_overlayProgram, whole);
    // glClear obeys the colour mask, so alpha writing is restored for the next clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
}
