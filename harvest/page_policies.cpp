/*
 * Gathers referrer policies into one set: each source is parsed to an optional policy and added if
 * it gave one, so a page or token list that names none yields an empty set, and the order of
 * sources does not matter.
 */
#include "page_policies.h"

#include "html_tags.h"

ReferrerPolicies PageReferrerPolicies(QStringView html, QByteArrayView header)
{
    ReferrerPolicies policies;
    if (const auto policy = ReferrerPolicyOfHeader(header))
        policies |= *policy;
    HtmlTagReader reader(html);
    HtmlTag tag;
    while (reader.next(tag)) {
        if (tag.closing || !tag.isNamed(u"meta") || !EqualsFolded(tag.attribute(u"name").trimmed(), u"referrer"))
            continue;
        if (const auto policy = ReferrerPolicyOfMeta(tag.attribute(u"content")))
            policies |= *policy;
    }
    return policies;
}

ReferrerPolicies ReferrerPoliciesOfTokens(const QStringList& tokens)
{
    ReferrerPolicies policies;
    for (const QString& token : tokens) {
        if (const auto policy = ReferrerPolicyOfMeta(token))
            policies |= *policy;
    }
    return policies;
}
