#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes that a "data:" address carries (base64 or percent-encoded); nothing when the
// address is no well-formed data address.
std::optional<QByteArray> DecodeDataUrl(const QString& address);
