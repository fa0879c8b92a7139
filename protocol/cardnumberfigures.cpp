// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/cardnumberfigures.h"

#include "protocol/hexcodec.h"

namespace Vorquell {

// Chooses the figures that apply to a reader's output and gives the text of each. figureRows goes
// by which parts of the output are present, and figureText reads those parts without testing them,
// so ask it only for rows figureRows listed for the same output.
QList<FigureRow> figureRows(const ReaderOutput& output)
{
    QList<FigureRow> rows{FigureRow::Number, FigureRow::Data};
    if (output.wiegand)
        rows << FigureRow::DataBits << FigureRow::ParityBits << FigureRow::Frame << FigureRow::FrameHex;
    else
        rows << FigureRow::Digits;
    // The facility alone decides both rows, so an output with a facility must have a card number
    // too.
    if (output.facility)
        rows << FigureRow::Facility << FigureRow::Card;
    return rows;
}

QString figureText(FigureRow row, const ReaderOutput& o, const QString& parityWords)
{
    switch (row) {
    case FigureRow::Number:
        return bytesToUnspacedHex(o.number);
    case FigureRow::Data:
        return bytesToUnspacedHex(o.data);
    case FigureRow::DataBits:
        // The number's text has no leading zeros, so it is padded to the full width: 5 in 8 bits
        // is 00000101.
        return QString::number(o.wiegand->data, 2).rightJustified(o.wiegand->dataBits, QLatin1Char('0'));
    case FigureRow::ParityBits:
        // Each arg fills the lowest marker left, so the even bit must come first.
        return parityWords.arg(o.wiegand->evenParity).arg(o.wiegand->oddParity);
    case FigureRow::Frame:
        return o.wiegand->bits();
    case FigureRow::FrameHex:
        return o.wiegand->hex();
    case FigureRow::Digits:
        return o.digits;
    case FigureRow::Facility:
        return QString::number(*o.facility);
    case FigureRow::Card:
        return QString::number(*o.card);
    }
    return {};
}

} // namespace Vorquell
