#pragma once

// What the WebEngine tests share: pictures to serve, and waits on a real page.

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QSignalSpy>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <string>

// A valid GIF of one pixel, padded after its trailer to the size asked for.
inline std::string GifOfSize(int size)
{
    std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                    19 + 16);
    gif.resize(size_t(size), '\0');
    return gif;
}

// A PNG picture of that many pixels.
inline std::string PngOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

inline bool WaitForLoad(QWebEngineView* view, int timeoutMs = 30000)
{
    QSignalSpy loaded(view->page(), &QWebEnginePage::loadFinished);
    return loaded.wait(timeoutMs);
}

// The value of a script run in the page's own world (or another), waited for.
inline QVariant RunScript(QWebEnginePage* page, const QString& script,
                          quint32 world = QWebEngineScript::MainWorld)
{
    QVariant value;
    QEventLoop loop;
    page->runJavaScript(script, world, [&](const QVariant& v) {
        value = v;
        loop.quit();
    });
    loop.exec();
    return value;
}
