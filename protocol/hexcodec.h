#pragma once

#include <QByteArray>
#include <QString>

// Hex text as the card writer's exchanges are composed, logged and judged in.

// Tolerant reader: anything that is not a hex digit separates; digits pair up from the
// start of each run, and a run of odd length ends in a lone digit that is a byte of its own.
QByteArray HexToBytes(const QString& text);

// Upper-case digit pairs separated by single blanks ("AA 20 15").
QString BytesToHex(const QByteArray& bytes);

// True when every character is a hex digit; the empty text passes.
bool IsHexString(const QString& text);
