// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/readeroutput.h"

#include <QList>
#include <QString>

// The figures of what a reader sends, row by row: the command-line report and the window's
// preview show the same values, each under labels in its own words.
namespace Vorquell {

enum class FigureRow
{
    Number,     // N in hex
    Data,       // the kept bytes in hex
    DataBits,   // Wiegand
    ParityBits, // Wiegand
    Frame,      // Wiegand: the frame as '0' and '1'
    FrameHex,   // Wiegand
    Digits,     // ABA
    Facility,   // the split formats
    Card
};

// The rows that apply to the output's format, in the order they are shown.
QList<FigureRow> figureRows(const ReaderOutput& output);

// A row's value; parityWords words the parity row, %1 the even bit and %2 the odd one.
QString figureText(FigureRow row, const ReaderOutput& output, const QString& parityWords);

} // namespace Vorquell
