#pragma once

#include <QString>

// The program run for --item-links: opens the page at the address in a browser page that nobody
// sees, with the browsing pane's profile, waits until it has loaded and the number of its item
// links has settled, and prints the links one a line on the standard output. Returns the exit
// status: 0 when the page opened (with no links too), 1 when it could not be opened.
int RunItemLinks(int& argc, char* argv[], const QString& address);
