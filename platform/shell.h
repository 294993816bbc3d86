#pragma once

#include <QUrl>

// The desktop shell: opens a web address in the desktop's web browser, or a folder in its file
// browser. The result is not reported.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void open(const QUrl& url) = 0;
};

// The shell of the running desktop.
class DesktopShell final : public Shell {
public:
    void open(const QUrl& url) override;
};
