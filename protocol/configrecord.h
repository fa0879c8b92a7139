#pragma once

#include "protocol/protocolconstants.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

// What the operator chose in the window, read as the controls hold it: selected
// indices counted from 0, and texts exactly as typed or shown.
struct ConfigChoices
{
    int dataModeIndex = 0;    // 0 = Mode0 (serial number), 1 = Mode1 (sector data)
    int outModeIndex = 0;     // 0 = Wiegand, 1 = ABA
    int wiegandIndex = 0;     // 26, 34, 42
    int abaIndex = 0;         // 6H->8D, 6H->10D, 8H->10D, 4H+2H->8D, 4H+2H->10D
    QString sectorText = "0"; // the selected entry of the sector list
    int sectorIndex = 0;
    int blockIndex = 0;
    int keyTypeIndex = 0; // 0 = key A, 1 = key B
    QString cardKey;      // twelve hex digits in Mode1
    int rangeStartIndex = 0;
    int rangeEndIndex = 4;
    bool highByteFirst = false;
    int pulseWidthIndex = Protocol::DefaultPulseWidth - 1; // value = index + 1
    int pulseIntervalIndex = Protocol::DefaultPulseInterval - 1;
    bool locked = false;
    QString configPassword;   // eight hex digits
    int passwordSetIndex = 1; // 0 = in force, 1 = not in force
};

namespace RecordOffset = Protocol::RecordOffset;
namespace RecordValue = Protocol::RecordValue;

// Exactly one of the two is set: the 21 record bytes, or the message that rejects the input.
struct ConfigRecordResult
{
    QByteArray record;
    QString rejection;

    bool accepted() const { return rejection.isEmpty(); }
};

ConfigRecordResult BuildConfigRecord(const ConfigChoices& choices);

// Output-format code for an output mode and the item chosen in its group; 0 when out of range.
quint8 outputFormatCode(int outModeIndex, int wiegandIndex, int abaIndex);

// The record's hex text without blanks, the card key and the password digits replaced by '*':
// the form in which a record may be shown or kept.
QString maskedRecordText(const QByteArray& record);

} // namespace Vorquell
