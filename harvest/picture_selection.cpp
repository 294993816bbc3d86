/*
 * Filters a page's probed pictures in one pass and returns positions in the given list, not
 * copies, so they hold only while that list keeps its order. Each picture meets the byte threshold
 * first, then the pixel limits, then the duplicate check; the first test it fails decides which
 * counter, if any, goes up.
 */
#include "picture_selection.h"

#include "harvest_settings.h"

#include <QSet>

namespace {

// A limit of 0 or less passes even an unknown size. With a limit of 300, 300 passes and 299 does
// not.
bool MeetsLimit(int limit, bool known, int value)
{
    return limit <= 0 || (known && value >= limit);
}

} // namespace

QList<qsizetype> SelectPictures(const QList<ProbedPicture>& pictures, std::int64_t thresholdBytes,
                                const HarvestSettings& settings)
{
    return ChoosePictures(pictures, thresholdBytes, settings).kept;
}

PictureSelection ChoosePictures(const QList<ProbedPicture>& pictures, std::int64_t thresholdBytes,
                                const HarvestSettings& settings)
{
    PictureSelection selection;
    QSet<QString> addresses;
    QSet<QByteArray> digests;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const ProbedPicture& picture = pictures[i];
        if (picture.size <= thresholdBytes)
            continue;
        const bool known = picture.pixels.isValid() && !picture.pixels.isEmpty();
        if (!MeetsLimit(settings.minWidth, known, picture.pixels.width())
            || !MeetsLimit(settings.minHeight, known, picture.pixels.height())) {
            ++selection.tooSmall;
            continue;
        }
        if (settings.dedupe) {
            const bool hasBytes = picture.size >= 0 && !picture.digest.isEmpty();
            if (addresses.contains(picture.address) || (hasBytes && digests.contains(picture.digest))) {
                ++selection.duplicates;
                continue;
            }
            // Recorded only once the size tests are passed, so a picture dropped for its size
            // never turns a later one into a duplicate.
            addresses.insert(picture.address);
            if (hasBytes)
                digests.insert(picture.digest);
        }
        selection.kept.append(i);
    }
    return selection;
}
