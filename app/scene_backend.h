#pragma once

#include <QByteArray>
#include <QString>

// What the machine tells about its graphics, as far as the choice of renderer goes.
struct GraphicsFacts {
    bool openGlWorks = false;       // an OpenGL context could be made current
    QString openGlRenderer;         // GL_RENDERER of that context
    QByteArray quickBackend;        // QT_QUICK_BACKEND as set by the user (empty: not set)
    QByteArray chromiumFlags;       // QTWEBENGINE_CHROMIUM_FLAGS
    bool softwareGlForced = false;  // LIBGL_ALWAYS_SOFTWARE is set
};

// Whether the window's web panes are better drawn by Qt Quick's software renderer. With no real
// GPU (no OpenGL, a software rasteriser such as llvmpipe, or the engine told not to use the GPU)
// the OpenGL path only adds a software rasterisation of the whole window to every repaint, so a
// moving gauge costs more than the downloads it shows. A backend the user chose stays.
bool PreferSoftwareScene(const GraphicsFacts& facts);

// Reads the facts of this machine; needs the application object.
GraphicsFacts ReadGraphicsFacts();

// Chooses the renderer for every Qt Quick window (the web panes) before the first one is made.
void ChooseSceneBackend();
