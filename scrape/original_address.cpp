#include "original_address.h"

QString OriginalPictureAddress(const QString& address)
{
    // Placeholder until the rewrite is built.
    return address;
}
