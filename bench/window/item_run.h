#pragma once

#include "item_pages.h"

#include <QString>

#include <functional>

class PictureServer;

// The whole-item collection as the user runs it from the command line: the real program,
// `PROGRAM --collect-items FOLDER ADDRESS...`, timed from its start to its end, over items
// pages of the kind on the benchmark's server (item_pages.h), every answer delayed delayMs; after
// each run, curl --parallel fetches the same pictures once (their originals). Prints each run and a table of the medians with
// collection/curl against its goal. nextRun gives a run number that no cache has seen. Returns 0
// when every run collected every picture, 1 otherwise.
int ItemTiming(const PictureServer& server, const QString& program, ItemPageKind kind, int items, int delayMs, int runs,
               const std::function<int()>& nextRun);
