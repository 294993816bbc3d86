/*
 * Keeps the page markers of the marketplaces as constant records, each built at the first call
 * that asks for it. Later calls give the same object, so references and pointers to it stay good
 * while the program runs. The title lookup hands out pointers to these shared records.
 */
#include "marketplace.h"

const Marketplace& Taobao()
{
    // The values go in by position, so they must keep the order of Marketplace's fields.
    static const Marketplace taobao{
        QStringLiteral("淘宝网"),
        QStringLiteral("id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">"),
        QStringLiteral("<script>"),
        QStringLiteral("<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \">"),
        QStringLiteral("</dl>"),
        QStringLiteral("taobao.com"),
        QStringLiteral("J_Prop_Color"),
        true,
        QStringLiteral("auctionImages"),
    };
    return taobao;
}

const Marketplace& Tmall()
{
    static const Marketplace tmall{
        QStringLiteral("天猫"),
        QStringLiteral("<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">"),
        QStringLiteral("</ul>"),
        QStringLiteral("<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">"),
        QStringLiteral("</dl>"),
        QStringLiteral("tmall.com"),
        QStringLiteral("tm-img-prop"),
        false,
        QString(),
    };
    return tmall;
}

const Marketplace& Alibaba1688()
{
    static const Marketplace alibaba{
        QStringLiteral("阿里巴巴"), QString(), QString(), QString(), QString(), QStringLiteral("1688.com"), QString(), false,
        QString(),
    };
    return alibaba;
}

const Marketplace* MarketplaceOfTitle(const QString& title)
{
    for (const Marketplace* market : {&Taobao(), &Tmall()}) {
        if (title.contains(market->nameInTitle))
            return market;
    }
    // Null is an ordinary answer here, so callers must check it.
    return nullptr;
}
