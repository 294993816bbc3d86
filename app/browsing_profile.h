#pragma once

#include <QString>

#include <memory>

class CookieMirror;
class Network;
class QWebEngineProfile;

// The browsing pane's profile for a run without the window, made the first time a browser page
// needs it: the engine's start-up and shutdown (a quarter of a second) are paid only by runs that
// render a page. Until then the network carries the lasting cookies the window kept, and the
// browser's user agent as the last profile told it; a run on a machine where no profile was ever
// made makes one at once, to learn the agent.
class BrowsingProfile final {
public:
    // The network takes the cookies and the agent; it must outlive this.
    explicit BrowsingProfile(Network& network);
    ~BrowsingProfile();
    BrowsingProfile(const BrowsingProfile&) = delete;
    BrowsingProfile& operator=(const BrowsingProfile&) = delete;

    // The profile, made now if need be, with its cookies mirrored into the network's jar.
    QWebEngineProfile* get();

private:
    Network& network_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<CookieMirror> mirror_;  // goes before the profile whose store it watches
};

// The user agent of the browser's profile, as the last one made told it; empty before the first.
QString RememberedBrowserAgent();
// Keeps the agent of a profile for the runs that make none.
void RememberBrowserAgent(const QString& agent);
// The file of lasting cookies that the browsing profile's cookie mirror keeps.
QString KeptCookiesFile();
