// The marketplace of a page and the tolerant item reader: every row is a plain http address of a
// host and a path, already an original, the reader gives the same rows for either marketplace and
// each run, and the same rows as its two-pass form.

#include "fuzz_input.h"
#include "item_pictures.h"
#include "marketplace.h"
#include "original_address.h"
#include "reference_item_pictures.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

void CheckRows(const QStringList& rows)
{
    static const QRegularExpression row(QStringLiteral(R"(\Ahttp://[A-Za-z0-9.-]+(:[0-9]{1,5})?/[^\s"<>\\`{}|^?#]+\z)"));
    for (const QString& address : rows) {
        FUZZ_CHECK(row.match(address).hasMatch());
        FUZZ_CHECK(address.size() > 21);
        FUZZ_CHECK(OriginalPictureAddress(address) == address);
        FUZZ_CHECK(ItemPictureRow(address) == address);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList texts = FuzzTexts(data, size, 3);
    const Marketplace* market = MarketplaceOfPage(texts[0], texts[1]);
    FUZZ_CHECK(!market || market == &Taobao() || market == &Tmall() || market == &Alibaba1688());
    if (market && !MarketplaceOfTitle(texts[0]) && !texts[0].contains(Alibaba1688().nameInTitle)) {
        // Told by the host alone: the address's host is one of the marketplaces' domains or below it.
        QString host = QUrl(texts[1].trimmed()).host().toLower();
        if (host.endsWith(u'.'))
            host.chop(1);
        FUZZ_CHECK(host == market->host || host.endsWith(u'.' + market->host));
    }
    for (const Marketplace* each : {&Taobao(), &Tmall()}) {
        const ItemPictures pictures = ReadItemPictures(texts[2], *each);
        CheckRows(pictures.mainPictures);
        CheckRows(pictures.colourPictures);
        const ItemPictures again = ReadItemPictures(texts[2], *each);
        FUZZ_CHECK(again.mainPictures == pictures.mainPictures && again.colourPictures == pictures.colourPictures);
        const ItemPictures expected = reference::ReadItemPictures(texts[2], *each);
        FUZZ_CHECK(expected.mainPictures == pictures.mainPictures && expected.colourPictures == pictures.colourPictures);
    }
    return 0;
}
