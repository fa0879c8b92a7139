// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>

namespace Vorquell {

constexpr int BlockBytes = 16;

// Which card a row is: the words for a card switch on it, so the compiler names a row that has none.
enum class CardTypeId
{
    S50,
    S70
};

// The Mifare Classic cards a master card configures readers for. Sectors below 32 have four
// blocks, the sectors from 32 (only the 4 KB card has them) sixteen.
struct CardLayout
{
    CardTypeId id;
    const char* name; // "S50": what profiles and commands call it
    int sectorCount;

    QString nameText() const { return QString::fromLatin1(name); }
    int lastSector() const { return sectorCount - 1; }
};

using CardLayouts = std::array<CardLayout, 2>;

// The smaller card first, as the window offers them.
const CardLayouts& cardLayouts();

// The smallest card that has the sector; null when none has.
const CardLayout* smallestCardWithSector(int sector);

int blocksInSector(int sector);

// Absolute block number of a block in its sector. Out-of-range numbers wrap: some number,
// never undefined behaviour.
int absoluteBlockNumber(int sector, int block);

struct BlockPlace
{
    int sector;
    int block; // within the sector
};

BlockPlace blockPlace(int absoluteBlock);

} // namespace Vorquell
