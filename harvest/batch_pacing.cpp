/*
 * Brings a batch's pacing into range, and sorts a marketplace's answer into a reason to slow down,
 * which SlowDownText turns into the words shown to the user.
 */
#include "batch_pacing.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace {

// Marks that only a marketplace's check page carries: its address, its data, its slider's words.
constexpr std::array kVerificationMarks{
    u"_____tmd_____", u"x5secdata", u"滑动验证", u"拖动下方滑块", u"按住滑块", u"请完成安全验证",
};

} // namespace

BatchPacing PacingWithin(int itemsAtOnce, int pauseSeconds)
{
    return {std::clamp(itemsAtOnce, BatchPacing::kFewestAtOnce, BatchPacing::kMostAtOnce),
            std::clamp(pauseSeconds, 0, BatchPacing::kLongestPauseSeconds)};
}

SlowDown SlowDownOf(int status, const QString& pageWithoutItem)
{
    // The status decides before the page text is searched, so a 429 whose page also carries a mark
    // is TooManyRequests.
    if (status == 429)
        return SlowDown::TooManyRequests;
    // One mark anywhere in the page is enough, in either letter case.
    const bool check = std::any_of(kVerificationMarks.begin(), kVerificationMarks.end(), [&](const char16_t* mark) {
        return pageWithoutItem.contains(QStringView(mark), Qt::CaseInsensitive);
    });
    return check ? SlowDown::Verification : SlowDown::None;
}

QString SlowDownText(SlowDown why)
{
    switch (why) {
    case SlowDown::TooManyRequests:
        return QStringLiteral("网站要求放慢（429），此后每次只采集一个宝贝");
    case SlowDown::Verification:
        return QStringLiteral("网站要求验证，此后每次只采集一个宝贝");
    case SlowDown::None:
        break;
    }
    return {};
}
