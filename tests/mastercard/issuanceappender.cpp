// SPDX-License-Identifier: GPL-3.0-or-later
// Started by tst_issuancerecord: writes COUNT cards to FILE as writer NAME, as fast as it can,
// each begun in its journal and then appended, as a writer does; with "hold", the last card is
// begun, "holding" printed, and its row appended only once standard input ends.
#include "mastercard/issuancerecord.h"
#include "tools/words/issuancewords.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Vorquell;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && !(args.size() == 5 && args.at(4) == QStringLiteral("hold")))
        return 2;
    const bool hold = args.size() == 5;
    IssuanceRecord record;
    if (const Result<void, IssuanceRecordFault> opened = record.open(args.at(1)); !opened.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(issuanceRecordFaultText(opened.fault())));
        return 1;
    }
    const int count = args.at(3).toInt();
    for (int card = 1; card <= count; ++card) {
        IssuanceEntry entry;
        entry.card = card;
        entry.outcome = CardOutcome::Written;
        entry.result = QStringLiteral("00");
        entry.time = QDateTime::currentDateTime();
        entry.device = QStringLiteral("/dev/ttyUSB0");
        entry.profile = args.at(2) + QStringLiteral(", line \"A\"");
        entry.maskedRecord = QStringLiteral("0102000000************40002808AA********00");
        if (const Result<void, IssuanceRecordFault> begun = record.beginCard(entry); !begun.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(issuanceRecordFaultText(begun.fault())));
            return 1;
        }
        if (hold && card == count) {
            std::fputs("holding\n", stdout);
            std::fflush(stdout);
            while (std::fgetc(stdin) != EOF) {
            }
        }
        if (const Result<void, IssuanceRecordFault> row = record.append(entry); !row.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(issuanceRecordFaultText(row.fault())));
            return 1;
        }
    }
    return 0;
}
