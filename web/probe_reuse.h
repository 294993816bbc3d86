#pragma once

#include "download.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

class Network;

// The scope of one command that probes the same pictures more than once (the harvest probes
// every picture, then the retained ones for their rows and again for the gallery). While it
// lives, a size probe through the network of an address that was already probed successfully in
// it, for the same page, answers from memory (size, first bytes, digest) without a request. It
// keeps the first bytes of every such picture, not the whole bodies. Scopes nest; the innermost
// one counts.
class ProbeReuse final {
public:
    explicit ProbeReuse(Network& network);
    ~ProbeReuse();
    ProbeReuse(const ProbeReuse&) = delete;
    ProbeReuse& operator=(const ProbeReuse&) = delete;

    // What a successful probe of the address for the page learnt, when that includes a digest
    // where one is needed. The referer names the page and its policies as
    // PictureSource::requestKey() gives them: requests that tell the server the same.
    std::optional<PictureProbe> find(const QString& referer, const QString& address, bool needDigest) const;
    void remember(const QString& referer, const QString& address, const PictureProbe& probe);

    // Whether the probe file still holds the picture of the address that a probe placed there in
    // this scope (the file unchanged since).
    bool probeFileHolds(const QString& probePath, const QString& referer, const QString& address) const;
    void placedInProbeFile(const QString& probePath, const QString& referer, const QString& address);

private:
    static QString key(const QString& referer, const QString& address);

    Network& network_;
    ProbeReuse* outer_ = nullptr;
    QHash<QString, PictureProbe> probes_;
    struct ProbeFile {
        QString path;
        QString key;
        qint64 size = -1;
        QDateTime modified;
    } probeFile_;
};
