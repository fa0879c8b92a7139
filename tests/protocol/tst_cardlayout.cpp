// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/cardlayout.h"

#include <QTest>

using namespace Vorquell;

// Checks the arithmetic between a sector and block pair and the absolute block number, and the
// lookup of the smallest card that has a given sector. The rows sit on the edges where sectors
// grow from 4 to 16 blocks and where one card ends and a larger one takes over. One test walks the
// whole largest card instead, so a gap or overlap between sectors shows up too.
class TestCardLayout : public QObject
{
    Q_OBJECT

private slots:
    void blockNumbersAndPlacesAgree_data();
    void blockNumbersAndPlacesAgree();
    void everyBlockOfTheLargestCardHasOnePlace();
    void cardsBySector_data();
    void cardsBySector();
};

void TestCardLayout::blockNumbersAndPlacesAgree_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("absolute");
    QTest::addColumn<int>("blocks");
    QTest::newRow("first block") << 0 << 0 << 0 << 4;
    QTest::newRow("last of the S50") << 15 << 3 << 63 << 4;
    QTest::newRow("last small sector") << 31 << 3 << 127 << 4;
    QTest::newRow("first large sector") << 32 << 0 << 128 << 16;
    // The 32 small sectors take 32 * 4 = 128 numbers, so sector 35 starts at 128 + 3 * 16 = 176
    // and its block 12 is 188.
    QTest::newRow("inside a large sector") << 35 << 12 << 188 << 16;
    QTest::newRow("last block of the S70") << 39 << 15 << 255 << 16;
}

void TestCardLayout::blockNumbersAndPlacesAgree()
{
    QFETCH(int, sector);
    QFETCH(int, block);
    QFETCH(int, absolute);
    QFETCH(int, blocks);
    QCOMPARE(absoluteBlockNumber(sector, block), absolute);
    QCOMPARE(blockPlace(absolute).sector, sector);
    QCOMPARE(blockPlace(absolute).block, block);
    QCOMPARE(blocksInSector(sector), blocks);
}

void TestCardLayout::everyBlockOfTheLargestCardHasOnePlace()
{
    int next = 0;
    // back() must be the card with the most sectors, or the walk ends early and the total below
    // falls short of 256.
    for (int sector = 0; sector < cardLayouts().back().sectorCount; ++sector) {
        for (int block = 0; block < blocksInSector(sector); ++block)
            QCOMPARE(absoluteBlockNumber(sector, block), next++);
    }
    QCOMPARE(next, 256); // one byte holds every block number
}

void TestCardLayout::cardsBySector_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<QString>("card"); // empty: no card has it
    QTest::newRow("negative") << -1 << "";
    QTest::newRow("first") << 0 << "S50";
    QTest::newRow("last of the S50") << 15 << "S50";
    QTest::newRow("first only the S70 has") << 16 << "S70";
    QTest::newRow("last of the S70") << 39 << "S70";
    QTest::newRow("past every card") << 40 << "";
}

void TestCardLayout::cardsBySector()
{
    QFETCH(int, sector);
    QFETCH(QString, card);
    const CardLayout* found = smallestCardWithSector(sector);
    // A null result means that no card has the sector, so the name is read only when a layout was
    // found.
    QCOMPARE(found ? found->nameText() : QString(), card);
}

QTEST_GUILESS_MAIN(TestCardLayout)
#include "tst_cardlayout.moc"
