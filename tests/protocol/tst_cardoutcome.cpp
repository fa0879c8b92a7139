// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/cardoutcome.h"

#include <QTest>

using namespace Vorquell;

// Pins the table of card outcomes: its row order, its names and which outcomes are not logged. The
// loop checks row by row while it collects names and unlogged outcomes, and both lists are then
// compared whole.
class TestCardOutcome : public QObject
{
    Q_OBJECT

private slots:
    void tableHoldsEveryOutcomeInOrder();
};

// The names are what JSON, the issuance record and the log listing carry: scripts read them.
void TestCardOutcome::tableHoldsEveryOutcomeInOrder()
{
    QStringList names;
    QList<CardOutcome> unlogged;
    for (std::size_t i = 0; i < cardOutcomes().size(); ++i) {
        const CardOutcomeRow& row = cardOutcomes()[i];
        // A row's index must equal its enum value, so a new outcome needs its row at the same
        // position.
        QCOMPARE(row.outcome, CardOutcome(i));
        QCOMPARE(cardOutcomeName(row.outcome), row.nameText());
        names << row.nameText();
        if (!row.logged)
            unlogged << row.outcome;
    }
    QCOMPARE(names, QStringList({"written", "write-failed", "unknown-result", "probe-failed", "no-start-byte",
                                 "no-result", "port-lost", "interrupted"}));
    QCOMPARE(unlogged, (QList<CardOutcome>{CardOutcome::PortLost, CardOutcome::Interrupted}));
}

QTEST_GUILESS_MAIN(TestCardOutcome)
#include "tst_cardoutcome.moc"
