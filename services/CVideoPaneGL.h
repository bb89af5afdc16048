// The OpenGL surface of a video pane: covers the pane's inside (the pane
// draws its frame around it), scales the decoder's YV12 planes with the GPU
// into the picture's place and adds the library's overlay on top: where the
// overlay is 0xFF000000 the video shows unchanged, borders and texts are
// added (source x 1 + destination x source alpha).
//
// It paints on the user-interface thread from the planes and overlay the
// pane keeps, under the pane lock.
#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <memory>

class CVideoPane;
class QOpenGLShaderProgram;

class CVideoPaneGL : public QOpenGLWidget, protected QOpenGLFunctions {
public:
    explicit CVideoPaneGL(CVideoPane* pane);
    ~CVideoPaneGL() override;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void ReleaseGL();
    void Upload(unsigned texture, int width, int height, unsigned format, const void* data);
    void DrawQuad(QOpenGLShaderProgram& program, const float* positions);

    CVideoPane* m_pane;
    std::unique_ptr<QOpenGLShaderProgram> m_yuvProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_overlayProgram;
    unsigned m_textures[4] = {};  // Y, U, V, overlay
    bool m_ready = false;
};
