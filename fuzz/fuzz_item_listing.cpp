// The whole-item reader, the description answers and the safe names: every address is an absolute
// http or https address (pictures already originals, without query), main and description pictures
// come each once, a second reading gives the same, and a safe name holds no forbidden character,
// no blank or dot at its ends and at most 60 units.

#include "fuzz_input.h"
#include "item_description.h"
#include "item_listing.h"
#include "listing_address.h"
#include "original_address.h"
#include "safe_name.h"

#include <QRegularExpression>
#include <QSet>

namespace {

void CheckPicture(const QString& address)
{
    static const QRegularExpression picture(QStringLiteral(R"(\Ahttps?://[A-Za-z0-9.-]+(:[0-9]{1,5})?/[^\s"<>\\`{}|^?#]+\z)"));
    FUZZ_CHECK(picture.match(address).hasMatch());
    FUZZ_CHECK(OriginalPictureAddress(address) == address);
}

void CheckResource(const QString& address)
{
    if (address.isEmpty())
        return;
    static const QRegularExpression resource(QStringLiteral(R"(\Ahttps?://[A-Za-z0-9.-]+(:[0-9]{1,5})?/[^\s"<>\\`{}|^#]*\z)"));
    FUZZ_CHECK(resource.match(address).hasMatch());
}

void CheckPictures(const QStringList& addresses, bool once)
{
    for (const QString& address : addresses)
        CheckPicture(address);
    if (once)
        FUZZ_CHECK(QSet<QString>(addresses.begin(), addresses.end()).size() == addresses.size());
}

void CheckSafeName(const QString& name)
{
    const QString safe = SafeFileName(name, QStringLiteral("x"));
    FUZZ_CHECK(!safe.isEmpty() && safe.size() <= 60);
    FUZZ_CHECK(!safe.front().isSpace() && safe.front() != u'.' && !safe.back().isSpace() && safe.back() != u'.');
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe[i];
        FUZZ_CHECK(c.unicode() >= 0x20 && !QStringView(u"\\/:*?\"<>|").contains(c));
        if (c.isHighSurrogate())
            FUZZ_CHECK(i + 1 < safe.size() && safe[++i].isLowSurrogate());
        else
            FUZZ_CHECK(!c.isLowSurrogate());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList texts = FuzzTexts(data, size, 2);
    const ItemListing listing = ReadItemListing(texts[1], texts[0]);
    CheckPictures(listing.mainPictures, true);
    CheckPictures(listing.descriptionPictures, true);
    for (const ItemColour& colour : listing.colours)
        CheckPicture(colour.picture);
    CheckResource(listing.descriptionAddress);
    CheckResource(listing.videoAddress);
    if (!listing.videoAddress.isEmpty())
        FUZZ_CHECK(PathEndsWith(listing.videoAddress, u".mp4"));

    const ItemListing again = ReadItemListing(texts[1], texts[0]);
    FUZZ_CHECK(again.title == listing.title && again.mainPictures == listing.mainPictures && again.colours == listing.colours
               && again.descriptionAddress == listing.descriptionAddress
               && again.descriptionPictures == listing.descriptionPictures && again.videoAddress == listing.videoAddress);

    CheckPictures(ReadDescriptionPictures(texts[1], texts[0]), true);
    CheckSafeName(texts[0]);
    CheckSafeName(listing.title);
    return 0;
}
