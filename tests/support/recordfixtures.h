// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Records, frames and log lines that the protocol's and the tools' tests share.
#include "protocol/cardconfiguration.h"
#include "protocol/configframe.h"
#include "protocol/configrecord.h"
#include "protocol/exchangelogline.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Vorquell::Fixtures {

// Mode1, Wiegand 34, sector 5 block 21, key B A1B2C3D4E5F6, bytes 2..6, high byte first,
// interval 40, width 8, locked, password 13572468 in force.
inline const QByteArray Mode1Record = QByteArray::fromHex("FE04051501A1B2C3D4E5F662012808"
                                                          "5A1357246801");

// The window's start configuration with the documented key and password.
inline CardConfiguration windowDefaults()
{
    CardConfiguration c;
    c.cardKey = "5D27A9C3E14B";
    c.password = "6B1E4D92";
    return c;
}

inline QString frameHex(const QByteArray& record)
{
    return BuildConfigFrame(record).hex;
}

// As the log writes a frame, counted by hand: the key, password and checksum digits hidden.
inline QString maskedFrameHex(const QByteArray& record)
{
    QString hex = frameHex(record);
    hex.replace(2 * (3 + 5), 12, QString(12, QLatin1Char('*')));
    hex.replace(2 * (3 + 16), 8, QString(8, QLatin1Char('*')));
    hex.replace(2 * 24, 2, QString(2, QLatin1Char('*')));
    return hex;
}

inline QString spaced(const QString& hex)
{
    QStringList pairs;
    for (int i = 0; i < hex.size(); i += 2)
        pairs << hex.mid(i, 2);
    return pairs.join(QLatin1Char(' '));
}

inline QString logLine(const QString& time, bool sent, const QString& data)
{
    return time + ';' + (sent ? LogSendDirection : LogReceiveDirection) + "; " + data + ';';
}

// The lines of one write of Mode1Record, as far as `steps` of the six got.
inline QStringList writeLines(int minute, int steps, const QString& reply = "02 00 20 22 03")
{
    const QString t = QStringLiteral("10:%1:").arg(minute, 2, 10, QLatin1Char('0'));
    const QStringList all{logLine(t + "00 000", true, "02"),
                          logLine(t + "00 031", false, "06"),
                          logLine(t + "00 032", true, maskedFrameText(BuildConfigFrame(Mode1Record).hex)),
                          logLine(t + "00 300", false, "02"),
                          logLine(t + "00 301", true, "06"),
                          logLine(t + "00 500", false, reply)};
    return all.mid(0, steps);
}

inline QStringList probeLines(const QString& time, const QString& answer = {})
{
    QStringList lines{logLine(time, true, "02")};
    if (!answer.isEmpty())
        lines << logLine(time.left(9) + "999", false, answer);
    return lines;
}

} // namespace Vorquell::Fixtures
