#pragma once

// The offscreen platform's one screen for the window tests: 1600 x 1000 at scale 1, or what
// DUDEDA_TEST_SCREEN says ("WIDTHxHEIGHT" or "WIDTHxHEIGHT@SCALE"), so that the window meets the
// screens users have. Call before the application is made.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

inline void ConfigureTestScreen(QTemporaryDir& folder)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString wanted = qEnvironmentVariable("DUDEDA_TEST_SCREEN", QStringLiteral("1600x1000"));
    const QStringList sizeAndScale = wanted.split(u'@');
    const QStringList size = sizeAndScale.front().split(u'x');
    const double scale = sizeAndScale.size() > 1 ? sizeAndScale[1].toDouble() : 1.0;
    // A scale as the desktop's scaling sets it: the window's pixels grow, so that fewer of them
    // fit the screen.
    if (scale != 1.0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    const QByteArray config = QStringLiteral(
        R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
        .arg(size.value(0).toInt()).arg(size.value(1).toInt()).toUtf8();
    const QString path = folder.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(config) == config.size()) {
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
    }
}
