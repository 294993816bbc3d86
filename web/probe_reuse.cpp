/*
 * Keeps the results of successful probes by referer and address, and one record of what the probe
 * file last received. Construction registers the scope with the network, and destruction puts back
 * the one found there. Nested scopes must therefore end in reverse order.
 */
#include "probe_reuse.h"

#include "network.h"

#include <QFileInfo>

ProbeReuse::ProbeReuse(Network& network) : network_(network), outer_(network.probeReuse())
{
    network_.setProbeReuse(this);
}

ProbeReuse::~ProbeReuse()
{
    network_.setProbeReuse(outer_);
}

QString ProbeReuse::key(const QString& referer, const QString& address)
{
    return referer + u'\n' + address;
}

std::optional<PictureProbe> ProbeReuse::find(const QString& referer, const QString& address, bool needDigest) const
{
    const auto it = probes_.constFind(key(referer, address));
    if (it == probes_.constEnd() || (needDigest && it->digest.isEmpty()))
        return std::nullopt;
    return *it;
}

void ProbeReuse::remember(const QString& referer, const QString& address, const PictureProbe& probe)
{
    if (probe.size < 0)
        return;  // a failure is tried again, as it would be one probe at a time
    PictureProbe& known = probes_[key(referer, address)];
    // Read before the assignment below overwrites known: a later probe without a digest keeps the
    // earlier one, so find still answers when needDigest is set.
    const QByteArray digest = probe.digest.isEmpty() ? known.digest : probe.digest;
    known = probe;
    known.digest = digest;
}

bool ProbeReuse::probeFileHolds(const QString& probePath, const QString& referer, const QString& address) const
{
    if (probeFile_.path != probePath || probeFile_.key != key(referer, address))
        return false;
    const QFileInfo file(probePath);
    return file.isFile() && file.size() == probeFile_.size && file.lastModified() == probeFile_.modified;
}

void ProbeReuse::placedInProbeFile(const QString& probePath, const QString& referer, const QString& address)
{
    const QFileInfo file(probePath);
    // Size and time are read here, so the call must follow the finished write; each call replaces
    // the previous record.
    probeFile_ = {probePath, key(referer, address), file.size(), file.lastModified()};
}
