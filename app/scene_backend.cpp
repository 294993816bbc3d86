/*
 * Decides whether Qt Quick draws in software. ChooseSceneBackend gathers facts from the
 * environment and, if they leave the matter open, from a trial OpenGL context; PreferSoftwareScene
 * then judges the facts alone, without touching the system.
 */
#include "scene_backend.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

bool PreferSoftwareScene(const GraphicsFacts& facts)
{
    if (!facts.quickBackend.isEmpty())
        return false;  // the user's own choice
    if (facts.softwareGlForced || facts.chromiumFlags.contains("--disable-gpu") || !facts.openGlWorks)
        return true;
    // Lower-casing lets a driver's "Software Rasterizer" match the lower-case list.
    const QString renderer = facts.openGlRenderer.toLower();
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe"}) {
        if (renderer.contains(QLatin1String(software)))
            return true;
    }
    return false;
}

GraphicsFacts ReadGraphicsFacts()
{
    GraphicsFacts facts;
    facts.quickBackend = qgetenv("QT_QUICK_BACKEND");
    facts.chromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    facts.softwareGlForced = qEnvironmentVariableIsSet("LIBGL_ALWAYS_SOFTWARE");
    // openGlWorks stays false on this return, but PreferSoftwareScene settles on the backend or
    // the forced flag before that value could matter.
    if (!facts.quickBackend.isEmpty() || facts.softwareGlForced)
        return facts;  // decided without asking the driver

    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // If one of these steps fails, openGlWorks stays false, which leads to the software renderer.
    if (context.create() && surface.isValid() && context.makeCurrent(&surface)) {
        facts.openGlWorks = true;
        facts.openGlRenderer =
            QString::fromLatin1(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
        // Released before the surface and the context are destroyed at the end of the function.
        context.doneCurrent();
    }
    return facts;
}

void ChooseSceneBackend()
{
    if (PreferSoftwareScene(ReadGraphicsFacts()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
