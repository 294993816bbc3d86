// Times the scraper's text operations on 5 MB pages of several shapes against one plain
// QString::indexOf pass over the same page, and the plain reference forms for comparison.

#include "item_listing.h"
#include "item_pictures.h"
#include "marketplace.h"
#include "original_address.h"
#include "reference_item_pictures.h"
#include "reference_text.h"
#include "scrape.h"

#include <QCoreApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

qsizetype kPageSize = 5 * 1024 * 1024;  // --megabytes N

QString Filled(const QString& head, const QString& unit, const QString& tail)
{
    QString page = head;
    page.reserve(kPageSize + unit.size() + tail.size());
    while (page.size() + tail.size() < kPageSize)
        page += unit;
    page += tail;
    return page;
}

struct Page {
    const char* name;
    QString text;
};

std::vector<Page> Pages()
{
    const QString detail = QStringLiteral(
        "<p style=\"text-align:center\"><img class=\"desc_anchor\" src=\"//img.alicdn.com/imgextra/i1/2451234567/"
        "O1CN01detail01_!!2451234567.jpg\" align=\"absmiddle\" width=\"750\">纯棉面料，柔软亲肤，透气舒适。</p>\r\n"
        "<div class=\"tb-item\"><a href=\"//item.taobao.com/item.htm?id=553271234567\" target=\"_blank\">"
        "<span>同款推荐</span></a><i style=\"background:url(//gd2.alicdn.com/a/b.jpg_30x30.jpg) center no-repeat;\"></i></div>\r\n");
    const QString item = QStringLiteral(
        "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><li><img src=\"//img.alicdn.com/imgextra/i1/1/a.jpg_60x60q90.jpg\">"
        "</li></ul><dl class=\"tb-prop tm-img-prop J_Prop_Color\"><a style=\"background:url(//img.alicdn.com/i2/b.png_40x40q90.jpg)"
        " center no-repeat;\"></a></dl><script>auctionImages:['//img.alicdn.com/i3/c.jpg']</script>");
    std::vector<Page> pages;
    pages.push_back({"plain item page", Filled(QStringLiteral("<html><head><title>连衣裙-淘宝网</title></head><body>"),
                                               detail, item + QStringLiteral("</body></html>"))});
    pages.push_back({"\"jpg\" runs", Filled(QStringLiteral("x=\"//"), QStringLiteral("jpg"), QString())});
    pages.push_back({"// runs", Filled(QString(), QStringLiteral("a//b\"c//"), QString())});
    // Closing brackets of the other kind under the deepest nesting that the script reader follows:
    // each used to look through every open container.
    pages.push_back({"mismatched []}", Filled(QStringLiteral("<script>") + QString(256, u'['), QStringLiteral("}"),
                                              QStringLiteral("</script>"))});
    pages.push_back({"deep tags", Filled(QStringLiteral("<ul id=J_UlThumb>"), QStringLiteral("<div class='a' style='b'><img src=//a/b.jpg_1.jpg>"),
                                         QStringLiteral("</ul>"))});
    return pages;
}

// The processor time of this thread, in milliseconds: on a shared machine it leaves out the time
// that other programs take.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The best of a few runs, in milliseconds of processor time.
double Time(const std::function<qsizetype()>& run)
{
    double best = 1e300;
    qsizetype sink = 0;
    for (int i = 0; i < 5; ++i) {
        const double start = ThreadMilliseconds();
        sink += run();
        best = std::min(best, ThreadMilliseconds() - start);
    }
    if (sink == -12345)
        std::puts("");
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool withReference = !app.arguments().contains(QStringLiteral("--no-reference"));
    const qsizetype megabytesAt = app.arguments().indexOf(QStringLiteral("--megabytes"));
    if (megabytesAt > 0 && megabytesAt + 1 < app.arguments().size()) {
        const int megabytes = app.arguments().at(megabytesAt + 1).toInt();
        if (megabytes < 1 || megabytes > 64) {
            std::fprintf(stderr, "--megabytes takes 1 to 64\n");
            return 2;
        }
        kPageSize = qsizetype(megabytes) * 1024 * 1024;
    }
#if defined(__GLIBC__)
    // glibc gives big blocks back to the system at once and maps them afresh for the next run, so
    // every run would pay a page fault for each 4 KB that an output touches (on virtual machines
    // the larger part of the time). Keeping the memory measures the operations themselves;
    // --fresh-memory measures with the faults.
    if (!app.arguments().contains(QStringLiteral("--fresh-memory"))) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
#endif

    std::printf("%-16s %-28s %10s %8s\n", "page", "operation", "ms", "x indexOf");
    for (const Page& page : Pages()) {
        const QString& text = page.text;
        const QString absent = QStringLiteral("</nothing-here>");
        const double baseline = Time([&] { return text.indexOf(absent); });
        std::printf("%-16s %-28s %10.2f %8s\n", page.name, "QString::indexOf (absent)", baseline, "1.00");
        // A second yardstick, not the one of the ratios: one pass of the vectorised search for a
        // single unit, about as fast as the page can be read.
        const double oneUnit = Time([&] { return text.indexOf(QChar(u'~')); });
        std::printf("%-16s %-28s %10.2f %8.2f\n", page.name, "QString::indexOf (one unit)", oneUnit, oneUnit / baseline);

        struct Operation {
            const char* name;
            std::function<qsizetype()> run;
        };
        std::vector<Operation> operations{
            {"GetBetween (absent marker)",
             [&] { return GetBetween(text, Tmall().stripStart, Tmall().stripEnd).size(); }},
            {"GetBetween (title)",
             [&] { return GetBetween(text, QStringLiteral("<title>"), QStringLiteral("</title>")).size(); }},
            {"ScanAddresses", [&] { return ScanAddresses(text).size(); }},
            {"ExtractPictureAddresses", [&] { return ExtractPictureAddresses(text).addresses.size(); }},
            {"ReadItemPictures (Taobao)",
             [&] { return ReadItemPictures(text, Taobao()).mainPictures.size(); }},
            {"ReadItemPictures (Tmall)", [&] { return ReadItemPictures(text, Tmall()).mainPictures.size(); }},
            {"OriginalPictureAddress", [&] { return OriginalPictureAddress(text).size(); }},
            {"ReadItemListing", [&] {
                 return ReadItemListing(text, QStringLiteral("https://item.taobao.com/item.htm?id=1")).mainPictures.size();
             }},
        };
        if (withReference) {
            operations.push_back({"reference GetBetween (absent)", [&] {
                                      return reference::GetBetween(text, Tmall().stripStart, Tmall().stripEnd).size();
                                  }});
            operations.push_back({"reference Extract...", [&] {
                                      return reference::ExtractPictureAddresses(text).addresses.size();
                                  }});
            operations.push_back({"reference ReadItem... (Tmall)", [&] {
                                      return reference::ReadItemPictures(text, Tmall()).mainPictures.size();
                                  }});
        }
        for (const Operation& operation : operations) {
            const double ms = Time(operation.run);
            std::printf("%-16s %-28s %10.2f %8.2f\n", page.name, operation.name, ms, ms / baseline);
        }
    }
    return 0;
}
