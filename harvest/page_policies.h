#pragma once

#include "referrer_policy.h"

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

// The referrer policies a page sets for the requests made for it: that of its Referrer-Policy
// header, and those of its <meta name="referrer"> elements (each one counts: the strictest wins
// in the end).
ReferrerPolicies PageReferrerPolicies(QStringView html, QByteArrayView header = {});

// The policies that tokens name, as a meta element's content or an element's referrerpolicy
// attribute give them; unknown ones are passed over.
ReferrerPolicies ReferrerPoliciesOfTokens(const QStringList& tokens);
