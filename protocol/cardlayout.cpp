// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/cardlayout.h"

namespace Vorquell {

namespace {

// Holds the table of cards and converts between a block's place in its sector and its number on
// the card. The sector size changes at FirstLargeSector, so the block count and both conversions
// branch there and must keep using the same constants.
constexpr int FirstLargeSector = 32;
constexpr int SmallSectorBlocks = 4;
constexpr int LargeSectorBlocks = 16;
// 32 * 4 = 128, the first block of sector 32.
constexpr int FirstLargeBlock = FirstLargeSector * SmallSectorBlocks;

} // namespace

const CardLayouts& cardLayouts()
{
    static const CardLayouts layouts{{
        {CardTypeId::S50, "S50", 16},
        {CardTypeId::S70, "S70", 40},
    }};
    return layouts;
}

const CardLayout* smallestCardWithSector(int sector)
{
    // The first match is the smallest card only because the table lists the smaller card first.
    for (const CardLayout& layout : cardLayouts()) {
        if (sector >= 0 && sector < layout.sectorCount)
            return &layout;
    }
    return nullptr;
}

int blocksInSector(int sector)
{
    return sector < FirstLargeSector ? SmallSectorBlocks : LargeSectorBlocks;
}

int absoluteBlockNumber(int sector, int block)
{
    // Unsigned arithmetic wraps, where a signed overflow would be undefined.
    const unsigned s = static_cast<unsigned>(sector);
    const unsigned b = static_cast<unsigned>(block);
    if (sector < FirstLargeSector)
        return static_cast<int>(SmallSectorBlocks * s + b);
    // Sector 33, block 5: 128 + 16 * 1 + 5 = 149.
    return static_cast<int>(FirstLargeBlock + LargeSectorBlocks * (s - FirstLargeSector) + b);
}

BlockPlace blockPlace(int absoluteBlock)
{
    if (absoluteBlock < FirstLargeBlock)
        return {absoluteBlock / SmallSectorBlocks, absoluteBlock % SmallSectorBlocks};
    // The way back: 149 - 128 = 21, which is sector 32 + 1, block 5.
    const int large = absoluteBlock - FirstLargeBlock;
    return {FirstLargeSector + large / LargeSectorBlocks, large % LargeSectorBlocks};
}

} // namespace Vorquell
