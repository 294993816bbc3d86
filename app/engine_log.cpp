/*
 * Turns off the info and debug messages of one logging category; its warnings still pass.
 */
#include "engine_log.h"

#include <QLoggingCategory>

void QuietEngineStartUp(bool verbose)
{
    if (!verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\nqt.webenginecontext.debug=false"));
}
