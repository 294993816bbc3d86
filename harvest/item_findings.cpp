#include "item_findings.h"

#include "item_page_reading.h"
#include "page_policies.h"
#include "web_page.h"

namespace {

ItemReading ReadingFor(bool realStructure)
{
    return realStructure ? ItemReading::RealStructure : ItemReading::FixedMarkers;
}

} // namespace

ItemFindings FindItemPictures(const WebPage& page, const QString& address, bool realStructure)
{
    const ItemReading reading = ReadingFor(realStructure);
    const ItemPage fetched = ReadItemPage(page.text, address, reading);
    ItemFindings findings;
    findings.hint = fetched.title;
    findings.pictures = fetched.pictures;
    // The page's Referrer-Policy header and <meta name="referrer"> bind its pictures' requests.
    findings.source = PictureSource(address, PageReferrerPolicies(page.text, page.referrerPolicy));
    // The buffers hold the blocks that the marketplace's markers cut out, as they always have. A
    // page of neither marketplace leaves no blocks: an earlier item's pictures never come back.
    findings.blocks = ExtractPictureAddresses(MarkedBlocks(page.text, fetched.market));
    findings.outcome.status = page.status;
    findings.outcome.error = page.error;
    findings.outcome.tooLarge = page.tooLarge;
    findings.outcome.loginPage = IsLoginOrVerificationPage(page.text);
    findings.outcome.itemPage = fetched.market != nullptr;
    findings.outcome.readsPane = realStructure;
    return findings;
}

bool WantsShownPage(const ItemFindings& fetched, const QString& address, bool realStructure, const QString& shownAddress)
{
    // Without a main picture the fetch got a login or verification page, or a shell that its
    // script fills: the pane, when it shows the same item, holds the item as the user sees it.
    return realStructure && fetched.pictures.mainPictures.isEmpty() && ShowsSameItemPage(shownAddress, address);
}

ItemFindings WithShownPage(const ItemFindings& fetched, const QString& shownHtml, const QString& shownAddress,
                           bool realStructure)
{
    const ItemPage shown = ReadItemPage(shownHtml, shownAddress, ReadingFor(realStructure));
    if (!shown.market)
        return fetched;
    ItemFindings findings = fetched;
    findings.pictures = shown.pictures;
    findings.source.pagePolicies = PageReferrerPolicies(shownHtml);
    findings.hint = shown.title + QStringLiteral("（已读取浏览窗口中打开的宝贝页面）");
    // The item page the pane shows stands for the page the fetch gave.
    findings.outcome = ItemOutcome{};
    findings.outcome.status = 200;
    findings.outcome.itemPage = true;
    findings.outcome.readsPane = true;
    return findings;
}
