// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/configdecoder.h"
#include "protocol/writeattempts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Vorquell {

// The configuration of a 21-byte record in plain words, one "field: value" a line. Never shows
// the card key or the password: it is printed where anyone may read it.
QStringList describeConfig(const QByteArray& record);

// Frame checks and every field, the card key and the password included, masked digits shown as
// masked. The checksum cannot be checked while digits are masked, and the text says so; a
// masked checksum is told as masked, not as wrong.
QStringList describeConfigImage(const ConfigImage& image);

// The configuration of a record in one line, without the key or password.
QString summarizeConfig(const QByteArray& record);

// "time  outcome  configuration".
QString describeWriteAttempt(const WriteAttempt& attempt);

} // namespace Vorquell
