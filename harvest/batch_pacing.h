#pragma once

#include <QString>

// How fast a whole-item batch asks a marketplace for its items.
struct BatchPacing {
    static constexpr int kFewestAtOnce = 1;
    static constexpr int kMostAtOnce = 6;
    static constexpr int kDefaultAtOnce = 3;
    static constexpr int kLongestPauseSeconds = 60;

    // How many items are under way at once.
    int itemsAtOnce = kDefaultAtOnce;
    // Each item begins at least this long after the one before it began.
    int pauseSeconds = 0;

    friend bool operator==(const BatchPacing&, const BatchPacing&) = default;
};

// The pacing with each number brought into its range: 1 to 6 items at once, a pause of 0 to 60 s.
BatchPacing PacingWithin(int itemsAtOnce, int pauseSeconds);

// Why a marketplace's answer asks the batch to slow down.
enum class SlowDown {
    None,
    TooManyRequests,  // the answer's status is 429
    Verification,     // the page is the marketplace's check that a person is there (a slider, a puzzle)
};

// What an answer with the status and the page text asks of the batch. The page text counts only
// when the page gave no item: a check page carries the marks of the marketplaces' own (the
// "_____tmd_____" punish address, its x5secdata, the slider's words).
SlowDown SlowDownOf(int status, const QString& pageWithoutItem);

// What the item's row, line and report say when the batch slowed down after it:
// "网站要求放慢（429），此后每次只采集一个宝贝", "网站要求验证，此后每次只采集一个宝贝".
QString SlowDownText(SlowDown why);
