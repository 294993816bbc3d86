/*
 * Compares through one static collator, which is built and set up on the first call and then
 * reused.
 */
#include "compare.h"

#include <QCollator>
#include <QLocale>

int CompareLocaleText(const QString& a, const QString& b)
{
    static const QCollator collator = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator.compare(a, b);
}
