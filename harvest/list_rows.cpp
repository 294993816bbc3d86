/*
 * Turns pictures into the columns of the list. For a harvest, ChooseHarvestedPictures picks from a
 * first round of probes and HarvestRows words the choice with a second round; ItemRows needs no
 * probes.
 */
#include "list_rows.h"

#include "picture_info.h"
#include "picture_selection.h"
#include "size_text.h"
#include "str_to_int.h"

HarvestChoice ChooseHarvestedPictures(const QStringList& addresses, const QList<PictureProbe>& probes,
                                      const QString& thresholdText, const HarvestSettings& settings)
{
    HarvestChoice choice;
    QList<ProbedPicture> probed;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        // Addresses and probes are paired by index, so there must be at least one probe for each
        // address.
        probed.append({addresses[i], probes[i].size, ReadPictureFileInfo(probes[i].path).size, probes[i].digest});
        if (probes[i].size < 0)
            choice.failures.append(probes[i].result);
    }
    // The threshold is read only when there is something to choose from, as the list has always
    // done: a bad threshold with no pictures is no error.
    if (addresses.isEmpty())
        return choice;
    // Widened before multiplying: 3000000 KB is 3,072,000,000 bytes, more than a 32-bit int holds.
    const std::int64_t thresholdBytes = std::int64_t(StrToInt(thresholdText)) * 1024;
    const PictureSelection selection = ChoosePictures(probed, thresholdBytes, settings);
    // The kept values are indexes into probed, which has the order of addresses, so one index
    // serves both lists.
    for (const qsizetype i : selection.kept) {
        choice.retained.append(addresses[i]);
        choice.retainedPixels.append(probed[i].pixels);
    }
    choice.tooSmall = selection.tooSmall;
    choice.duplicates = selection.duplicates;
    return choice;
}

ListRows HarvestRows(const HarvestChoice& choice, const QList<PictureProbe>& probes)
{
    ListRows rows;
    rows.addresses = choice.retained;
    for (qsizetype k = 0; k < choice.retained.size(); ++k) {
        rows.captions.append(HarvestCaption(int(k + 1)));
        // The probes here must run parallel to choice.retained, not to the longer list the choice
        // was made from.
        rows.sizeTexts.append(FormatSizeText(probes[k].size));
        rows.pixelTexts.append(PixelSizeText(choice.retainedPixels.value(k)));
    }
    return rows;
}

ListRows ItemRows(const ItemPictures& pictures)
{
    ListRows rows;
    rows.addresses = pictures.mainPictures + pictures.colourPictures;
    for (qsizetype k = 0; k < rows.addresses.size(); ++k) {
        rows.captions.append(ItemCaption(int(k + 1)));
        rows.sizeTexts.append(QStringLiteral("主图"));
    }
    return rows;
}

QString HarvestCaption(int number)
{
    // Two is a minimum width, filled with zeros: 7 gives 07, while 123 stays whole.
    return QStringLiteral("第 %1 张").arg(number, 2, 10, QChar(u'0'));
}

QString ItemCaption(int number)
{
    return QStringLiteral("第 %1 张").arg(number);
}
