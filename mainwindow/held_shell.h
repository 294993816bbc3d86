#pragma once

#include "shell.h"

#include <functional>

// The desktop shell as the window uses it: while the window is closing, a command that ends
// opens nothing more on the desktop.
class HeldShell final : public Shell {
public:
    HeldShell(Shell& shell, std::function<bool()> holding) : shell_(shell), holding_(std::move(holding)) {}
    void open(const QUrl& url) override
    {
        if (!holding_())
            shell_.open(url);
    }

private:
    Shell& shell_;
    std::function<bool()> holding_;
};
