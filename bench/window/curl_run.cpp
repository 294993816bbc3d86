/*
 * Fetches a list of addresses with one curl process and reports its wall time and CPU time. The
 * addresses go into a configuration file in the target folder, curl is spawned on it, and the call
 * blocks until curl ends, without running the event loop.
 */
#include "curl_run.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

CurlResult RunCurl(const QString& curl, const QStringList& addresses, const QString& folder, int parallelMax,
                   const QStringList& extraArguments)
{
    CurlResult result;
    const QString configPath = folder + QStringLiteral("/pictures.curlrc");
    {
        // The inner block matters: leaving it flushes the stream and closes the file before curl
        // reads it.
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly | QIODevice::Text)) {
            result.problem = QStringLiteral("cannot write the curl configuration");
            return result;
        }
        QTextStream out(&config);
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            out << "url = \"" << addresses[i] << "\"\n";
            out << "output = \"" << folder << "/curl-" << i << ".jpg\"\n";
        }
    }

    const QByteArray program = curl.toLocal8Bit();
    const QByteArray config = configPath.toLocal8Bit();
    // No shell is involved, so the * reaches curl as it is and turns proxies off for every host.
    std::vector<QByteArray> arguments = {program, "--silent", "--show-error", "--no-progress-meter", "--fail", "--noproxy", "*",
                                         "--parallel", "--parallel-max", QByteArray::number(parallelMax)};
    for (const QString& argument : extraArguments)
        arguments.push_back(argument.toLocal8Bit());
    arguments.push_back("--config");
    arguments.push_back(config);
    std::vector<char*> argv;
    // The pointers lead into the byte arrays of arguments, which must stay unchanged until the
    // spawn.
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Spawned and reaped by hand, so that wait4 hands back curl's own CPU time.
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    // posix_spawn does not search the PATH, so curl has to be given as a path.
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), environ) != 0) {
        result.problem = QStringLiteral("curl did not start");
        return result;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        result.problem = QStringLiteral("curl was lost");
        return result;
    }
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The number shown is the raw wait status: exit code 22 appears as 5632.
    if (!result.ok)
        result.problem = QStringLiteral("curl failed (status %1)").arg(status);
    return result;
}
