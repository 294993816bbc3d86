/*
 * Turns a list state into JSON and back, each row being an array of caption, address, size text,
 * pixel text and policy bits. Saving passes the text through a QSaveFile; loading reads up to a
 * cap and hands the bytes to the parser, which checks the top level first and then row by row.
 * Writer and reader must agree on keys, column order and version, since the reader gives up on a
 * mismatch instead of repairing it.
 */
#include "list_snapshot.h"

#include "web_address.h"
#include "window_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>

namespace {

constexpr int kVersion = 1;
const QString kFileName = QStringLiteral("last-list.json");

// A text as a row or the count may hold it: bounded, on one line, no control characters.
bool IsPlainText(const QJsonValue& value)
{
    if (!value.isString())
        return false;
    const QString text = value.toString();
    if (text.size() > kMaxListSnapshotText)
        return false;
    for (const QChar c : text) {
        // Tab and line breaks fall below 0x20, so they are refused too.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// Policies as the program knows them: whole numbers of its own bits only.
std::optional<ReferrerPolicies> PoliciesOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr unsigned kAll = (1u << 8) - 1;
    // The range test comes first because converting a negative or too large double to unsigned is
    // undefined. The last test refuses fractions: 3.5 converts to 3 and no longer matches.
    if (number < 0 || number > kAll || number != double(unsigned(number)))
        return std::nullopt;
    return ReferrerPolicies::fromInt(unsigned(number));
}

} // namespace

QByteArray ListSnapshotText(const ListState& state)
{
    QJsonArray rows;
    for (int row = 0; row < state.rows.captions.size(); ++row) {
        // value() gives an empty string when a column is shorter than the captions, so the row
        // still gets its five items.
        const QString address = state.rows.addresses.value(row);
        rows.append(QJsonArray{state.rows.captions[row], address, state.rows.sizeTexts.value(row),
                               state.rows.pixelTexts.value(row), int(state.source.policiesFor(address).toInt())});
    }
    const QJsonObject top{
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("page"), state.source.page},
        {QStringLiteral("pagePolicies"), int(state.source.pagePolicies.toInt())},
        {QStringLiteral("count"), state.count},
        {QStringLiteral("rows"), rows},
    };
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

std::optional<ListState> ListStateOfSnapshot(const QByteArray& text)
{
    if (text.size() > kMaxListSnapshotBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
    // A missing key yields an undefined value, which differs from the number and is refused as
    // well.
    if (top.value(QStringLiteral("version")) != QJsonValue(kVersion))
        return std::nullopt;
    const QJsonValue page = top.value(QStringLiteral("page"));
    const QJsonValue count = top.value(QStringLiteral("count"));
    const std::optional<ReferrerPolicies> pagePolicies = PoliciesOf(top.value(QStringLiteral("pagePolicies")));
    const QJsonValue rows = top.value(QStringLiteral("rows"));
    if (!IsPlainText(page) || !IsPlainText(count) || !pagePolicies || !rows.isArray())
        return std::nullopt;
    if (!page.toString().isEmpty() && !IsWebAddress(page.toString()))
        return std::nullopt;
    const QJsonArray list = rows.toArray();
    if (list.size() > kMaxListSnapshotRows)
        return std::nullopt;

    ListState state;
    state.source = PictureSource(page.toString(), *pagePolicies);
    state.count = count.toString();
    for (const QJsonValue& value : list) {
        // toArray() gives an empty array for anything else, so the type test can follow it.
        const QJsonArray row = value.toArray();
        // One bad row discards the whole list; the rows gathered so far are local and never reach
        // the caller.
        if (!value.isArray() || row.size() != 5)
            return std::nullopt;
        for (int column = 0; column < 4; ++column) {
            if (!IsPlainText(row[column]))
                return std::nullopt;
        }
        const QString address = row[1].toString();
        const std::optional<ReferrerPolicies> policies = PoliciesOf(row[4]);
        if (!IsWebAddress(address) || !policies)
            return std::nullopt;
        state.rows.captions.append(row[0].toString());
        state.rows.addresses.append(address);
        state.rows.sizeTexts.append(row[2].toString());
        state.rows.pixelTexts.append(row[3].toString());
        // The page's bits already stand in the source, so only those the address has beyond them
        // are added: 5 in the row with 1 for the page leaves 4.
        state.source.addAddressPolicies(address, *policies & ~*pagePolicies);
    }
    return state;
}

QString ListSnapshotPath()
{
    return QFileInfo(ProgramSettings()->fileName()).absoluteDir().filePath(kFileName);
}

bool SaveListSnapshot(const QString& path, const ListState& state)
{
    // QSaveFile does not create folders, so the path must exist before open().
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = ListSnapshotText(state);
    // A short write must not replace the earlier file: cancelling drops the temporary one.
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    // Only here does the new text take the place of the file at that path; a failure is reported
    // as false.
    return file.commit();
}

std::optional<ListState> LoadListSnapshot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the cap tells a file too large, whatever size the file system claims.
    const QByteArray text = file.read(kMaxListSnapshotBytes + 1);
    return ListStateOfSnapshot(text);
}
