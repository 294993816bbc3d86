// Times the downloads of the page harvest against a picture server of our own on 127.0.0.1.
//
// The harvest probes every picture of the page, probes the retained ones again for their size
// texts, and probes them once more for the gallery. Our code does each of those three passes with
// one ProbeSizes call on the one Network: its libcurl engine fetches every picture the first pass
// asks for (6 transfers at a time to an HTTP/1.1 host), each once, into the run's picture store,
// which then answers the second and third pass without a request. This program measures that
// against
//   - the same three passes made one address at a time, each pass on a Network of its own (so
//     nothing is kept from one pass to the next), and
//   - curl fetching every picture once with 6 transfers in parallel,
// and prints the wall times and their ratios.

#include "download.h"
#include "network.h"
#include "transfer.h"

#include <httplib.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kSmallestPicture = 20 * 1024;
constexpr std::int64_t kLargestPicture = 300 * 1024;
constexpr std::int64_t kThresholdBytes = 50 * 1024;  // the harvest's default threshold, 50 KB
constexpr int kCurlParallel = 6;                     // as many as the program runs to one HTTP/1.1 host
constexpr int kCurlTimeoutMs = 300'000;

// Serves /pic/<n>.jpg for n below the picture count: fixed bytes of a size between 20 and
// 300 KB, every answer held back by the delay and marked cacheable for an hour.
class PictureServer final {
public:
    PictureServer(int count, int delayMs)
    {
        std::mt19937 random(20240611u);  // the same pictures on every run
        pictures_.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const auto size = std::size_t(kSmallestPicture
                                          + std::int64_t(random() % std::uint32_t(kLargestPicture - kSmallestPicture + 1)));
            std::string bytes(size, '\0');
            for (std::size_t k = 0; k < size; ++k)
                bytes[k] = char(random() & 0xFF);
            bytes[0] = char(0xFF);  // a JPEG start marker, so that it looks the part
            bytes[1] = char(0xD8);
            pictures_.push_back(std::move(bytes));
        }

        // Enough workers that the server never makes a transfer wait.
        server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        // Like a production web server: many requests a connection, and no Nagle delay. Without
        // TCP_NODELAY an answer below one loopback segment (64 KB) waits for the client's delayed
        // acknowledgement of its headers, 40 ms, which would only inflate the one-at-a-time figures.
        server_.set_keep_alive_max_count(1000);
        server_.set_tcp_nodelay(true);
        server_.Get(R"(/pic/(\d+)\.jpg)", [this, delayMs](const httplib::Request& request, httplib::Response& response) {
            requests_.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            const std::size_t index = std::stoul(request.matches[1].str());
            if (index >= pictures_.size()) {
                response.status = 404;
                return;
            }
            response.set_header("Cache-Control", "max-age=3600");
            response.set_content(pictures_[index], "image/jpeg");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The socket already listens, so early requests would only queue; still, start timing
        // with the server's loop running.
        for (int wait = 0; wait < 500 && port_ > 0 && !server_.is_running(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~PictureServer()
    {
        server_.stop();
        thread_.join();
    }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    bool listening() const { return port_ > 0; }
    int count() const { return int(pictures_.size()); }
    QString url(int index) const { return QStringLiteral("http://127.0.0.1:%1/pic/%2.jpg").arg(port_).arg(index); }
    std::int64_t size(int index) const { return std::int64_t(pictures_[std::size_t(index)].size()); }
    // How many requests have reached the server so far.
    int requests() const { return requests_.load(); }

private:
    std::vector<std::string> pictures_;
    httplib::Server server_;
    std::thread thread_;
    std::atomic<int> requests_{0};
    int port_ = -1;
};

void Print(const QString& line);
QString Seconds(qint64 ms);

// CPU seconds of the whole process so far (the program's code and transfers and the benchmark's
// own server alike).
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's memory from /proc/self/status, in MB: the resident size now, or its peak since
// the last ResetPeak().
double StatusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

// Makes the peak (VmHWM) start again from the resident size now.
bool ResetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Serves /big/<n>.jpg: pictures of a fixed size whose bytes are made as they are sent, so that
// the server itself holds none of them in memory.
class BigPictureServer final {
public:
    BigPictureServer(int count, std::int64_t size) : count_(count), size_(size)
    {
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server_.set_keep_alive_max_count(1000);
        server_.set_tcp_nodelay(true);
        server_.Get(R"(/big/(\d+)\.jpg)", [this](const httplib::Request& request, httplib::Response& response) {
            const int index = std::stoi(request.matches[1].str());
            response.set_header("Cache-Control", "max-age=3600");
            response.set_content_provider(std::size_t(size_), "image/jpeg",
                                          [index](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              std::string chunk(std::min<std::size_t>(length, 64 * 1024), '\0');
                                              for (std::size_t k = 0; k < chunk.size(); ++k)
                                                  chunk[k] = Byte(index, offset + k);
                                              return sink.write(chunk.data(), chunk.size());
                                          });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int wait = 0; wait < 500 && port_ > 0 && !server_.is_running(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~BigPictureServer()
    {
        server_.stop();
        thread_.join();
    }
    BigPictureServer(const BigPictureServer&) = delete;
    BigPictureServer& operator=(const BigPictureServer&) = delete;

    static char Byte(int index, std::size_t position)
    {
        static constexpr char kJpegStart[] = {char(0xFF), char(0xD8), char(0xFF)};
        if (position < 3)
            return kJpegStart[position];
        return char((std::size_t(index) * 131 + position * 7 + position / 4096) & 0xFF);
    }

    bool listening() const { return port_ > 0; }
    QStringList addresses() const
    {
        QStringList list;
        for (int i = 0; i < count_; ++i)
            list.append(QStringLiteral("http://127.0.0.1:%1/big/%2.jpg").arg(port_).arg(i));
        return list;
    }

private:
    int count_;
    std::int64_t size_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

// Peak memory of a probe pass and of a save of large pictures, against the whole-body fetch that
// the downloads made before they streamed. Returns whether every figure could be taken.
bool MeasureMemory(int pictures, int megabytes)
{
    const BigPictureServer server(pictures, std::int64_t(megabytes) * 1024 * 1024);
    if (!server.listening()) {
        Print(QStringLiteral("bench_download: the picture server could not listen on 127.0.0.1"));
        return false;
    }
    const QStringList addresses = server.addresses();
    QTemporaryDir runFolder;
    QTemporaryDir saveFolder;
    Network network;
    network.pictureStore().setFolder(runFolder.filePath(QStringLiteral("pictures")));
    const QString probePath = saveFolder.filePath(QStringLiteral("1.jpg"));

    Print(QStringLiteral("memory: %1 pictures of %2 MB, peak resident size (VmHWM) above the idle size")
              .arg(pictures).arg(megabytes));
    // The largest anonymous (heap) and file-backed parts of the resident size seen at any
    // progress step of the pass being measured.
    double anonPeak = 0;
    double filePeak = 0;
    const FetchProgress sample = [&](int, int) {
        anonPeak = std::max(anonPeak, StatusMb("RssAnon:"));
        filePeak = std::max(filePeak, StatusMb("RssFile:"));
    };
    const auto measure = [&](const QString& name, const std::function<bool()>& work) {
        if (!ResetPeak()) {
            Print(QStringLiteral("  cannot reset the peak (/proc/self/clear_refs)"));
            return false;
        }
        const double idle = StatusMb("VmRSS:");
        const double idleAnon = StatusMb("RssAnon:");
        anonPeak = filePeak = 0;
        QElapsedTimer timer;
        timer.start();
        const bool right = work();
        const double peak = StatusMb("VmHWM:");
        Print(QStringLiteral("  %1: idle %2 MB, peak %3 MB, +%4 MB (heap at most +%5 MB, mapped files at most %6 MB), %7%8")
                  .arg(name, -26)
                  .arg(idle, 0, 'f', 0)
                  .arg(peak, 0, 'f', 0)
                  .arg(peak - idle, 0, 'f', 0)
                  .arg(anonPeak - idleAnon, 0, 'f', 0)
                  .arg(filePeak, 0, 'f', 0)
                  .arg(Seconds(timer.elapsed()))
                  .arg(right ? QString() : QStringLiteral("  WRONG RESULTS")));
        return right;
    };
    const auto allSized = [&](const QList<std::int64_t>& sizes) {
        return sizes.size() == pictures
            && std::all_of(sizes.begin(), sizes.end(),
                           [&](std::int64_t size) { return size == std::int64_t(megabytes) * 1024 * 1024; });
    };
    bool right = measure(QStringLiteral("probe pass (ProbeSizes)"), [&] {
        return allSized(ProbeSizes(network, addresses, probePath, sample));
    });
    right = measure(QStringLiteral("save (SavePictures)"), [&] {
                QList<SaveJob> jobs;
                for (int i = 0; i < pictures; ++i)
                    jobs.append({addresses[i], saveFolder.filePath(QString::number(i + 1))});
                const QList<SavedPicture> saved = SavePictures(network, jobs, {}, sample);
                return std::all_of(saved.begin(), saved.end(),
                                   [](const SavedPicture& picture) { return picture.status == SaveStatus::Saved; });
            })
        && right;
    right = measure(QStringLiteral("whole bodies (FetchAll)"), [&] {
                FetchOptions options;
                options.userAgent = network.downloadUserAgent();
                const QList<FetchResult> results = FetchAll(network, addresses, options, sample);
                QList<std::int64_t> sizes;
                for (const FetchResult& result : results)
                    sizes.append(result.ok ? result.body.size() : -1);
                return allSized(sizes);
            })
        && right;
    return right;
}

// The three passes of the harvest: every picture, then the retained ones twice.
struct Passes {
    QList<std::int64_t> sizes;       // first pass, one per picture of the page
    QList<std::int64_t> sizeTexts;   // second pass, one per retained picture
    QList<std::int64_t> gallery;     // third pass, one per retained picture
    std::array<qint64, 3> ms{};      // wall time of each pass
    std::array<int, 3> requests{};   // requests that reached the server in each pass
    qint64 totalMs = 0;
    double cpuSeconds = 0;           // of the whole process, the server's work included

    bool sameResults(const Passes& other) const
    {
        return sizes == other.sizes && sizeTexts == other.sizeTexts && gallery == other.gallery;
    }
};

QStringList Retained(const QStringList& addresses, const QList<std::int64_t>& sizes)
{
    QStringList retained;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (sizes[i] > kThresholdBytes)
            retained.append(addresses[i]);
    }
    return retained;
}

// Runs the three passes with the given way of probing a list of addresses.
template <typename Probe>
Passes RunPasses(const PictureServer& server, const QStringList& addresses, Probe probe)
{
    Passes passes;
    QElapsedTimer total;
    total.start();
    const double cpuBefore = CpuSeconds();
    const auto timed = [&](int pass, const QStringList& list) {
        QElapsedTimer timer;
        const int before = server.requests();
        timer.start();
        QList<std::int64_t> sizes = probe(list);
        passes.ms[std::size_t(pass)] = timer.elapsed();
        passes.requests[std::size_t(pass)] = server.requests() - before;
        return sizes;
    };
    passes.sizes = timed(0, addresses);
    const QStringList retained = Retained(addresses, passes.sizes);
    passes.sizeTexts = timed(1, retained);
    passes.gallery = timed(2, retained);
    passes.totalMs = total.elapsed();
    passes.cpuSeconds = CpuSeconds() - cpuBefore;
    return passes;
}

// The harvest as the program does it: a fresh Network whose picture store keeps its pictures in a
// run folder, one ProbeSizes a pass, the second and third pass answered by the store.
Passes Harvest(const PictureServer& server, const QStringList& addresses, const QString& probePath)
{
    QTemporaryDir runFolder;
    Network network;
    network.pictureStore().setFolder(runFolder.filePath(QStringLiteral("pictures")));
    return RunPasses(server, addresses, [&](const QStringList& list) {
        return ProbeSizes(network, list, probePath);
    });
}

// The same passes made one address at a time, each pass on a fresh Network, so that every pass
// fetches its pictures again as it would without the store.
Passes OneAtATime(const PictureServer& server, const QStringList& addresses, const QString& probePath)
{
    return RunPasses(server, addresses, [&](const QStringList& list) {
        Network network;
        QList<std::int64_t> sizes;
        sizes.reserve(list.size());
        for (const QString& address : list)
            sizes.append(ProbeSizes(network, {address}, probePath).front());
        return sizes;
    });
}

struct CurlRun {
    bool ok = false;
    qint64 ms = 0;
    QString problem;
};

// curl fetching every picture once, 6 at a time, each into a file of its own.
CurlRun Curl(const QString& curl, const PictureServer& server)
{
    CurlRun run;
    QTemporaryDir folder;
    const QString configPath = folder.filePath(QStringLiteral("pictures.curlrc"));
    {
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly | QIODevice::Text)) {
            run.problem = QStringLiteral("cannot write the curl configuration");
            return run;
        }
        QTextStream out(&config);
        for (int i = 0; i < server.count(); ++i) {
            out << "url = \"" << server.url(i) << "\"\n";
            out << "output = \"" << folder.filePath(QStringLiteral("%1.jpg").arg(i)) << "\"\n";
        }
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(curl, {QStringLiteral("-q"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                         QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                         QString::number(kCurlParallel), QStringLiteral("-s"), QStringLiteral("-S"),
                         QStringLiteral("--no-progress-meter"), QStringLiteral("-K"), configPath});
    if (!process.waitForFinished(kCurlTimeoutMs)) {
        process.kill();
        process.waitForFinished(5'000);
        run.problem = QStringLiteral("curl did not finish");
        return run;
    }
    run.ms = timer.elapsed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        run.problem = QStringLiteral("curl ended with code %1").arg(process.exitCode());
        return run;
    }
    for (int i = 0; i < server.count(); ++i) {
        if (QFileInfo(folder.filePath(QStringLiteral("%1.jpg").arg(i))).size() != server.size(i)) {
            run.problem = QStringLiteral("curl saved picture %1 with the wrong size").arg(i);
            return run;
        }
    }
    run.ok = true;
    return run;
}

qint64 Median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString Seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 2) + QStringLiteral(" s");
}

QString Describe(const Passes& passes)
{
    return QStringLiteral("%1, CPU %8 s  (probe all %2 / %3 requests, size texts %4 / %5, gallery %6 / %7)")
        .arg(Seconds(passes.totalMs))
        .arg(Seconds(passes.ms[0])).arg(passes.requests[0])
        .arg(Seconds(passes.ms[1])).arg(passes.requests[1])
        .arg(Seconds(passes.ms[2])).arg(passes.requests[2])
        .arg(passes.cpuSeconds, 0, 'f', 2);
}

void Print(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    // Every transfer here goes to 127.0.0.1 directly, whatever proxy the environment names.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    qputenv("no_proxy", "*");

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_download"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the page harvest's picture downloads against a local server."));
    parser.addHelpOption();
    const QCommandLineOption picturesOption(QStringLiteral("pictures"),
                                            QStringLiteral("Number of pictures on the page (1 to 2000)."),
                                            QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption delayOption(QStringLiteral("delay-ms"),
                                         QStringLiteral("Delay of every answer, in milliseconds (0 to 1000)."),
                                         QStringLiteral("MS"), QStringLiteral("50"));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Runs of the harvest and of curl; the median counts (1 to 9)."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption memoryOption(
        QStringLiteral("memory"), QStringLiteral("Measure the peak memory of a probe pass and a save of large pictures instead."));
    const QCommandLineOption memoryPicturesOption(QStringLiteral("memory-pictures"),
                                                  QStringLiteral("Pictures for --memory (1 to 1000)."),
                                                  QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption memoryMbOption(QStringLiteral("memory-mb"),
                                            QStringLiteral("Size of each picture for --memory, in MB (1 to 64)."),
                                            QStringLiteral("MB"), QStringLiteral("4"));
    const QCommandLineOption noBaselineOption(QStringLiteral("no-baseline"),
                                              QStringLiteral("Skip the one-at-a-time baseline."));
    parser.addOptions({picturesOption, delayOption, runsOption, memoryOption, memoryPicturesOption, memoryMbOption,
                       noBaselineOption});
    parser.process(app);

    if (parser.isSet(memoryOption)) {
        const int count = parser.value(memoryPicturesOption).toInt();
        const int megabytes = parser.value(memoryMbOption).toInt();
        if (count < 1 || count > 1000 || megabytes < 1 || megabytes > 64) {
            Print(QStringLiteral("bench_download: an option is out of range; see --help"));
            return 2;
        }
        return MeasureMemory(count, megabytes) ? 0 : 1;
    }

    bool picturesOk = false;
    bool delayOk = false;
    bool runsOk = false;
    const int pictures = parser.value(picturesOption).toInt(&picturesOk);
    const int delayMs = parser.value(delayOption).toInt(&delayOk);
    const int runs = parser.value(runsOption).toInt(&runsOk);
    if (!picturesOk || pictures < 1 || pictures > 2000 || !delayOk || delayMs < 0 || delayMs > 1000 || !runsOk
        || runs < 1 || runs > 9) {
        Print(QStringLiteral("bench_download: an option is out of range; see --help"));
        return 2;
    }

    const PictureServer server(pictures, delayMs);
    if (!server.listening()) {
        Print(QStringLiteral("bench_download: the picture server could not listen on 127.0.0.1"));
        return 1;
    }
    QStringList addresses;
    std::int64_t totalBytes = 0;
    for (int i = 0; i < pictures; ++i) {
        addresses.append(server.url(i));
        totalBytes += server.size(i);
    }
    QTemporaryDir workingFolder;
    const QString probePath = workingFolder.path() + QStringLiteral("/1.jpg");

    Print(QStringLiteral("%1 pictures of 20 to 300 KB (%2 MB in all), each answer delayed %3 ms, "
                         "Cache-Control: max-age=3600; %4 run(s) of harvest and curl, the median counts")
              .arg(pictures).arg(double(totalBytes) / 1048576.0, 0, 'f', 1).arg(delayMs).arg(runs));

    // The harvest, as the program does it.
    Print(QStringLiteral("\nharvest: 3 passes, each one ProbeSizes call, one Network whose picture store "
                         "answers the second and third"));
    std::vector<qint64> harvestMs;
    std::vector<qint64> harvestCpuMs;
    Passes harvest;
    for (int run = 0; run < runs; ++run) {
        harvest = Harvest(server, addresses, probePath);
        harvestMs.push_back(harvest.totalMs);
        harvestCpuMs.push_back(qint64(harvest.cpuSeconds * 1000));
        Print(QStringLiteral("  run %1: %2").arg(run + 1).arg(Describe(harvest)));
    }
    const qint64 harvestMedian = Median(harvestMs);
    Print(QStringLiteral("  retained (> 50 KB): %1 of %2").arg(harvest.sizeTexts.size()).arg(pictures));


    // The results must be the pictures' own sizes, or the timing means nothing.
    bool resultsRight = harvest.sizes.size() == pictures;
    for (int i = 0; resultsRight && i < pictures; ++i)
        resultsRight = harvest.sizes[i] == server.size(i);
    resultsRight = resultsRight && harvest.sizeTexts == harvest.gallery;

    // curl, one parallel pass.
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    std::vector<qint64> curlMs;
    Print(QStringLiteral("\ncurl --parallel --parallel-max %1: every picture once").arg(kCurlParallel));
    if (curl.isEmpty()) {
        Print(QStringLiteral("  curl is not installed (apt-get install curl); no comparison"));
    } else {
        for (int run = 0; run < runs; ++run) {
            const CurlRun result = Curl(curl, server);
            if (!result.ok) {
                Print(QStringLiteral("  run %1: %2").arg(run + 1).arg(result.problem));
                curlMs.clear();
                break;
            }
            curlMs.push_back(result.ms);
            Print(QStringLiteral("  run %1: %2").arg(run + 1).arg(Seconds(result.ms)));
        }
    }

    // The same passes, one address at a time and nothing kept between them.
    const bool baseline = !parser.isSet(noBaselineOption);
    Passes single;
    if (baseline) {
        Print(QStringLiteral("\none at a time: 3 passes, one ProbeSizes call per address, nothing kept between passes (1 run)"));
        single = OneAtATime(server, addresses, probePath);
        Print(QStringLiteral("  run 1: %1").arg(Describe(single)));
    }
    const bool resultsAgree = !baseline || single.sameResults(harvest);

    Print(QStringLiteral("\nharvest (median) %1, CPU %2 s").arg(Seconds(harvestMedian))
              .arg(double(Median(harvestCpuMs)) / 1000.0, 0, 'f', 2));
    if (!curlMs.empty())
        Print(QStringLiteral("curl (median)    %1").arg(Seconds(Median(curlMs))));
    if (baseline)
        Print(QStringLiteral("one at a time    %1").arg(Seconds(single.totalMs)));
    Print(QStringLiteral("results: %1").arg(resultsRight && resultsAgree
                                               ? QStringLiteral("every probe size right, the same both ways")
                                               : QStringLiteral("WRONG - the probe sizes differ")));
    if (!curlMs.empty()) {
        const double ratio = double(harvestMedian) / double(std::max<qint64>(1, Median(curlMs)));
        Print(QStringLiteral("harvest/curl = %1 (goal <= 1.5)%2")
                  .arg(ratio, 0, 'f', 2)
                  .arg(ratio <= 1.5 ? QStringLiteral("") : QStringLiteral(" NOT MET")));
    }
    if (baseline) {
        const double speedUp = double(single.totalMs) / double(std::max<qint64>(1, harvestMedian));
        Print(QStringLiteral("one-at-a-time/harvest = %1 (goal >= 8)%2")
                  .arg(speedUp, 0, 'f', 1)
                  .arg(speedUp >= 8 ? QStringLiteral("") : QStringLiteral(" NOT MET")));
    }
    return resultsRight && resultsAgree ? 0 : 1;
}
