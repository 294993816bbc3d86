#pragma once

#include "batch_pacing.h"

#include <QString>
#include <QStringList>

// The program run for --collect-items: collects the items at the addresses into the folder without
// the window, writing a line for each item as it ends and a summary, and returns the exit status.
// pacing: how many items are under way at once, and the pause between their beginnings.
int RunItemCollection(int& argc, char* argv[], const QString& folder, const QStringList& addresses,
                      const BatchPacing& pacing = {});
