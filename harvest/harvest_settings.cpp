/*
 * Carries the harvest choices between a HarvestSettings value and a QSettings store. The overloads
 * without a store open the user's INI file and hand it to the overloads that take one, so the key
 * names live in that pair alone. A new field needs a line in both under the same key, or its value
 * is lost between runs.
 */
#include "harvest_settings.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString kGroup = QStringLiteral("harvest");

// A flag is on only when it says so: "true" or 1; anything else, a missing key included, is off.
bool ReadFlag(const QSettings& store, const QString& key)
{
    // Compared as text because an INI file gives strings back, while a stored bool converts to
    // "true" as well; " TRUE " counts as on, "yes" as off.
    const QString text = store.value(key).toString().trimmed().toLower();
    return text == u"true" || text == u"1";
}

// Gives 0, no limit, for whatever is not a positive int: "800" reads as 800, but "-5", "abc" and
// the overflowing "99999999999" read as 0.
int ReadLimit(const QSettings& store, const QString& key)
{
    bool ok = false;
    const int value = store.value(key).toInt(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

// Changes its own copy, so the caller must take the result; backgrounds, webpToJpg and both limits
// pass through.
HarvestSettings RecommendedSettings(HarvestSettings settings)
{
    settings.originals = true;
    settings.lazyAddresses = true;
    settings.dedupe = true;
    settings.tolerantItemPages = true;
    settings.saveByRealType = true;
    return settings;
}

HarvestSettings LoadHarvestSettings(QSettings& store)
{
    store.beginGroup(kGroup);
    HarvestSettings settings;
    settings.originals = ReadFlag(store, QStringLiteral("originals"));
    settings.lazyAddresses = ReadFlag(store, QStringLiteral("lazyAddresses"));
    settings.backgrounds = ReadFlag(store, QStringLiteral("backgrounds"));
    settings.dedupe = ReadFlag(store, QStringLiteral("dedupe"));
    settings.minWidth = ReadLimit(store, QStringLiteral("minWidth"));
    settings.minHeight = ReadLimit(store, QStringLiteral("minHeight"));
    settings.webpToJpg = ReadFlag(store, QStringLiteral("webpToJpg"));
    settings.tolerantItemPages = ReadFlag(store, QStringLiteral("tolerantItemPages"));
    settings.saveByRealType = ReadFlag(store, QStringLiteral("saveByRealType"));
    // The store is the caller's: a group left open would put "harvest/" before its later keys.
    store.endGroup();
    return settings;
}

void SaveHarvestSettings(QSettings& store, const HarvestSettings& settings)
{
    store.beginGroup(kGroup);
    store.setValue(QStringLiteral("originals"), settings.originals);
    store.setValue(QStringLiteral("lazyAddresses"), settings.lazyAddresses);
    store.setValue(QStringLiteral("backgrounds"), settings.backgrounds);
    store.setValue(QStringLiteral("dedupe"), settings.dedupe);
    store.setValue(QStringLiteral("minWidth"), std::max(settings.minWidth, 0));
    store.setValue(QStringLiteral("minHeight"), std::max(settings.minHeight, 0));
    store.setValue(QStringLiteral("webpToJpg"), settings.webpToJpg);
    store.setValue(QStringLiteral("tolerantItemPages"), settings.tolerantItemPages);
    store.setValue(QStringLiteral("saveByRealType"), settings.saveByRealType);
    store.endGroup();
    // Writes the values out now instead of waiting for the event loop or the store's destructor.
    store.sync();
}

HarvestSettings LoadHarvestSettings()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"), QStringLiteral("dudeda"));
    return LoadHarvestSettings(store);
}

void SaveHarvestSettings(const HarvestSettings& settings)
{
    // Must name the same format, scope and names as the load above, or saved choices would not be
    // read back.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"), QStringLiteral("dudeda"));
    SaveHarvestSettings(store, settings);
}
