/*
 * Derives the addresses that a harvest works with from a page's picture elements, optionally
 * replaced by their originals. HarvestAddress sets the basic form, and the other functions go
 * through it, so that referrer policies and the count of originals refer to the same addresses as
 * the harvest.
 */
#include "harvest_addresses.h"

#include "original_address.h"
#include "page_policies.h"
#include "web_address.h"

#include <QSet>

#include <algorithm>

QString HarvestAddress(const QString& name, const QString& src)
{
    const QString joined = name + src;
    if (name.isEmpty() || IsWebUrl(QUrl(joined)) || !IsWebUrl(QUrl(src)))
        return joined;
    return src;
}

QStringList HarvestAddresses(const QList<ImageElement>& pictures, bool originals)
{
    QStringList addresses;
    addresses.reserve(pictures.size());
    for (const ImageElement& picture : pictures) {
        const QString address = HarvestAddress(picture.name, picture.src);
        // One address for each picture, in the same order and with repeats kept; HarvestSource
        // pairs the two lists by index.
        addresses.append(originals ? OriginalPictureAddress(address) : address);
    }
    return addresses;
}

PictureSource HarvestSource(const QString& page, const QList<ImageElement>& pictures, bool originals)
{
    PictureSource source(page);
    const QStringList addresses = HarvestAddresses(pictures, originals);
    // Policies are filed under the address after any replacement, so the flag must be the one that
    // the harvest's addresses were made with.
    for (qsizetype i = 0; i < pictures.size(); ++i)
        source.addAddressPolicies(addresses[i], ReferrerPoliciesOfTokens(pictures[i].referrerPolicies));
    return source;
}

int OriginalsListed(const QList<ImageElement>& pictures, const QStringList& listed)
{
    QSet<QString> originals;
    for (const ImageElement& picture : pictures) {
        const QString address = HarvestAddress(picture.name, picture.src);
        // An address that is already its own original is no thumbnail and is left out. Two
        // thumbnails of one original put it in the set once, and it counts once for each time it
        // is listed.
        if (const QString original = OriginalPictureAddress(address); original != address)
            originals.insert(original);
    }
    return int(std::count_if(listed.begin(), listed.end(),
                             [&originals](const QString& address) { return originals.contains(address); }));
}
