#pragma once

#include "referrer_policy.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <utility>

// The page that pictures' addresses came from, and the referrer policies its pages and elements
// set: together they decide what each request for one of the pictures tells as Referer, at every
// redirect, and which cookies it carries (see SameSiteCookies).
struct PictureSource {
    // The page's address as the browser or the user gave it; empty: the requests are the user's
    // own, made on behalf of no page.
    QString page;
    // The page's own policies: its Referrer-Policy header and its <meta name="referrer">.
    ReferrerPolicies pagePolicies;

    PictureSource() = default;
    // A page with no policy of its own: its requests keep to the program's default.
    PictureSource(QString pageAddress) : page(std::move(pageAddress)) {}
    PictureSource(QString pageAddress, ReferrerPolicies policies) : page(std::move(pageAddress)), pagePolicies(policies) {}

    // Adds the policies of an element that names the address (its referrerpolicy attribute, or
    // no-referrer for rel="noreferrer"). An address that several elements name keeps all their
    // policies, so that the request made for all of them tells no more than the strictest allows.
    void addAddressPolicies(const QString& address, ReferrerPolicies policies)
    {
        if (policies)
            addressPolicies_[Key(address)] |= policies;
    }

    // The policies that bind the requests for the address: the page's and its elements'.
    ReferrerPolicies policiesFor(const QString& address) const
    {
        return pagePolicies | addressPolicies_.value(Key(address));
    }

    // The Referer of one request, to the address the transfer has reached now, for a picture
    // bound by those policies; empty: none.
    QByteArray refererFor(const QUrl& request, ReferrerPolicies policies) const
    {
        return StrictestReferer(page, request, policies);
    }

    // Two requests for the address made on behalf of these sources tell the server the same.
    QString requestKey(const QString& address) const
    {
        return page + u'\n' + QString::number(policiesFor(address).toInt());
    }

    friend bool operator==(const PictureSource&, const PictureSource&) = default;

private:
    // Addresses as a request names them: encoded, without fragment.
    static QString Key(const QString& address)
    {
        return QUrl(address, QUrl::TolerantMode).adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    }

    QHash<QString, ReferrerPolicies> addressPolicies_;
};
