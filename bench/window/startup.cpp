#include "startup.h"

#include "process_stats.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int kPollMs = 15;
constexpr int kLaunchTimeoutMs = 30'000;
constexpr int kStatusBarRows = 24;       // left out of the comparison: the clock ticks there
constexpr double kTolerance = 0.002;     // share of pixels that may differ (the text cursor)
constexpr double kWarmUpSeconds = 10;    // the first launch of a new profile is slow: its picture counts after this

QImage GrabScreen(const QRect& area = {})
{
    const QRect r = area.isValid() ? area : QRect(0, 0, -1, -1);
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel that differs between the two grabs.
QRect Changed(const QImage& before, const QImage& after)
{
    int left = after.width(), top = after.height(), right = -1, bottom = -1;
    for (int y = 0; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < after.width(); ++x) {
            if (a[x] != b[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

qint64 Differing(const QImage& a, const QImage& b, const QRect& area)
{
    qint64 count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            count += p[x] != q[x];
    }
    return count;
}

class Launch final {
public:
    Launch(const QString& program, const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        clock_.start();
        process_.start(program, {});
    }
    ~Launch()
    {
        process_.kill();
        process_.waitForFinished(10'000);
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    double seconds() const { return double(clock_.nsecsElapsed()) / 1e9; }
    bool running() const { return process_.state() != QProcess::NotRunning; }

private:
    QProcess process_;
    QElapsedTimer clock_;
};

// Grabs the screen until match() holds for a grab; the time of that grab, or -1.
double PollUntil(const Launch& launch, const std::function<bool(const QImage&, double)>& match, const QRect& area = {})
{
    while (launch.seconds() * 1000 < kLaunchTimeoutMs && launch.running()) {
        const double at = launch.seconds();
        if (match(GrabScreen(area), at))
            return at;
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < kPollMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    }
    return -1;
}

} // namespace

StartupFigures MeasureStartup(const QString& program, int launches, const QString& referencePath)
{
    StartupFigures figures;
    // The program's profile, settings and cache in folders of their own, kept over the launches.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    const QImage empty = GrabScreen();
    QImage reference;
    QRect area;
    {
        // The warm-up launch: wait until the screen has not changed for two seconds.
        Launch launch(program, environment);
        QImage last;
        double sameSince = 0;
        const double settled = PollUntil(launch, [&](const QImage& grab, double) {
            const QRect window = Changed(empty, grab);
            if (window.isEmpty())
                return false;
            const QRect compared = window.adjusted(0, 0, 0, -kStatusBarRows);
            if (last.isNull() || Differing(last, grab, compared) > qint64(kTolerance * compared.width() * compared.height()))
                sameSince = launch.seconds();
            last = grab;
            area = compared;
            return launch.seconds() >= kWarmUpSeconds && launch.seconds() - sameSince >= 2.0;
        });
        if (settled < 0) {
            figures.problem = QStringLiteral("the program's window never came to rest");
            return figures;
        }
        reference = last.copy(area);
        if (!referencePath.isEmpty())
            last.save(referencePath);
    }
    // From here on only the window's area is grabbed and compared, to keep the polling light.
    const QImage emptyArea = empty.copy(area);
    const QRect whole(QPoint(0, 0), area.size());
    const qint64 allowed = qint64(kTolerance * area.width() * area.height());
    for (int i = 0; i < launches; ++i) {
        // The screen is back to empty before the next launch starts.
        QElapsedTimer gone;
        gone.start();
        while (Changed(empty, GrabScreen()).isValid() && gone.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        Launch launch(program, environment);
        double first = -1;
        const double at = PollUntil(launch, [&](const QImage& grab, double grabbedAt) {
            if (first < 0 && Differing(emptyArea, grab, whole) > 0)
                first = grabbedAt;
            return Differing(reference, grab, whole) <= allowed;
        }, area);
        if (at < 0) {
            figures.problem = QStringLiteral("launch %1 never showed the window's finished picture").arg(i + 1);
            return figures;
        }
        // The launched program and its WebEngine processes are this process's only children now.
        figures.cpuSeconds.append(DescendantCpuSeconds());
        figures.seconds.append(at);
        figures.firstPaint.append(first);
    }
    return figures;
}
