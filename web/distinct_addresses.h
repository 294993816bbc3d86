#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The distinct addresses of a list, each with the positions where it stands, in ascending order:
// a batch transfers each address once and hands its result to every position.
struct DistinctAddresses {
    QStringList addresses;
    QList<QList<int>> positions;

    explicit DistinctAddresses(const QStringList& list)
    {
        QHash<QString, qsizetype> indexOf;
        for (int i = 0; i < list.size(); ++i) {
            auto it = indexOf.constFind(list[i]);
            if (it == indexOf.constEnd()) {
                it = indexOf.insert(list[i], addresses.size());
                addresses.append(list[i]);
                positions.append(QList<int>());
            }
            positions[*it].append(i);
        }
    }
};
