#pragma once

#include "batch_pacing.h"

#include <QString>
#include <QStringList>

// The program run for --collect-items: collects the items at the addresses, and at those of the
// address file when one is given ("-": the standard input; a line that is no address ends the run
// with status 2), each item once, into the folder without the window, writing a line for each item
// as it ends, a summary, and the failed items' addresses one a line after "失败的宝贝：" (on the
// standard error); returns the exit status.
// pacing: how many items are under way at once, and the pause between their beginnings.
int RunItemCollection(int& argc, char* argv[], const QString& folder, const QStringList& addresses,
                      const QString& addressFile = {}, const BatchPacing& pacing = {});
