#pragma once

// The browser engine's start-up block (the qt.webenginecontext lines that tell its GL and
// Chromium's init parameters) is for those who ask: without verbose it is left out. A user's own
// QT_LOGGING_RULES still decide over this.
void QuietEngineStartUp(bool verbose);
