// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Vorquell {

// The card rows of an issuance record, the header left out; no field of these tests holds a
// comma or a line end.
inline QList<QStringList> issuedRows(const QByteArray& csv)
{
    QList<QStringList> rows;
    for (const QByteArray& line : csv.split('\n')) {
        if (!line.trimmed().isEmpty())
            rows.append(QString::fromUtf8(line.trimmed()).split(','));
    }
    return rows.mid(1);
}

// Outcomes that only a card whose frame reached the writer can have.
inline bool outcomeAfterTheFrame(const QString& outcome)
{
    static const QStringList Outcomes{"written", "write-failed", "unknown-result", "no-start-byte",
                                      "no-result"};
    return Outcomes.contains(outcome);
}

} // namespace Vorquell
