#pragma once

class QSettings;

// What the user chose for the page harvest and the save. Everything is off (or 0) until chosen,
// which gives the program's plain behaviour.
struct HarvestSettings {
    bool originals = false;          // marketplace thumbnails rewritten to their originals before probing
    bool lazyAddresses = false;      // each picture's real address (currentSrc, srcset, lazy attributes)
    bool backgrounds = false;        // also the pictures that elements show as CSS backgrounds
    bool dedupe = false;             // one row per picture: same address or same bytes listed once
    int minWidth = 0;                // pixels; 0: no limit
    int minHeight = 0;               // pixels; 0: no limit
    bool webpToJpg = false;          // a WebP picture is saved as a JPEG
    bool tolerantItemPages = false;  // item pages read by their real structure, not by fixed markers
    bool saveByRealType = false;     // every row saved, its file named by the type of its bytes

    bool operator==(const HarvestSettings&) const = default;
};

// The choices we recommend turned on, the others as they are: originals, lazy addresses, dedupe,
// item pages read by their real structure and saves named by the pictures' real types.
HarvestSettings RecommendedSettings(HarvestSettings settings);

// Reads and writes the group "harvest" of the given settings; values that are missing or out of
// range read as their defaults (a negative limit reads as no limit).
HarvestSettings LoadHarvestSettings(QSettings& store);
void SaveHarvestSettings(QSettings& store, const HarvestSettings& settings);

// The same with the program's settings file (INI, organisation Vantiro, application dudeda).
HarvestSettings LoadHarvestSettings();
void SaveHarvestSettings(const HarvestSettings& settings);
