/*
 * Supplies a run without the window with a user agent and cookies, from stored values where it can
 * and from a real engine profile where it must. With a remembered agent the constructor only
 * passes that agent and the kept cookies to the network; with none it calls get(), which makes the
 * profile, stores its agent and starts the cookie mirror. Later calls of get() return the same
 * profile.
 */
#include "browsing_profile.h"

#include "cookie_jar.h"
#include "cookie_mirror.h"
#include "network.h"
#include "program_setup.h"
#include "window_settings.h"

#include <QSettings>
#include <QWebEngineProfile>

namespace {

const QString kAgentKey = QStringLiteral("browser/userAgent");

} // namespace

QString RememberedBrowserAgent()
{
    return ProgramSettings()->value(kAgentKey).toString();
}

void RememberBrowserAgent(const QString& agent)
{
    // An empty agent would read as none remembered, and an unchanged one needs no write.
    if (!agent.isEmpty() && RememberedBrowserAgent() != agent)
        ProgramSettings()->setValue(kAgentKey, agent);
}

QString KeptCookiesFile()
{
    return BrowsingProfileFolder() + QStringLiteral("/dudeda-cookies");
}

BrowsingProfile::BrowsingProfile(Network& network) : network_(network)
{
    const QString agent = RememberedBrowserAgent();
    if (agent.isEmpty()) {
        get();
        return;
    }
    network_.setDownloadUserAgent(agent);
    LoadKeptCookies(*network_.cookieJar(), KeptCookiesFile());
}

// Defined here because deleting the mirror needs the complete CookieMirror type, which the header
// only declares.
BrowsingProfile::~BrowsingProfile() = default;

QWebEngineProfile* BrowsingProfile::get()
{
    if (profile_)
        return profile_.get();
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("dudeda"));
    profile_->setPersistentStoragePath(BrowsingProfileFolder());
    network_.setDownloadUserAgent(profile_->httpUserAgent());
    RememberBrowserAgent(profile_->httpUserAgent());
    mirror_ = std::make_unique<CookieMirror>(profile_->cookieStore(), network_.cookieJar(), KeptCookiesFile());
    return profile_.get();
}
