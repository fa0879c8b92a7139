// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/hexcodec.h"

namespace Vorquell {

namespace {

// Converts between bytes and hex text, with one reader that forgives and one that refuses. Both
// rest on the digit lookup here, whose -1 marks a character that is no hex digit. The tolerant
// reader skips such characters, while the strict one stops at the first fault and hands it back in
// place of a result.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The blanks a regular expression's \s stands for.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

bool isSeparator(QChar c, HexSeparators separators)
{
    switch (separators) {
    case HexSeparators::None:
        return false;
    case HexSeparators::Blanks:
        return isBlank(c);
    case HexSeparators::BlanksAndColons:
        return isBlank(c) || c == QLatin1Char(':');
    }
    return false;
}

} // namespace

QByteArray HexToBytes(const QString& text)
{
    QByteArray result;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        while (pos < size && digitValue(text[pos]) < 0)
            ++pos;
        if (pos >= size)
            break;
        const int high = digitValue(text[pos]);
        // Without a second digit the first stands alone as the low digit: "AA 2 15" gives AA, 02,
        // 15, and "ABC" gives AB, 0C.
        const int low = pos + 1 < size ? digitValue(text[pos + 1]) : -1;
        result.append(static_cast<char>(low >= 0 ? high * 16 + low : high));
        // After a lone digit this also steps over the separator that ended its run.
        pos += 2;
    }
    return result;
}

QString BytesToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString bytesToUnspacedHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool IsHexString(const QString& text)
{
    for (const QChar c : text) {
        if (digitValue(c) < 0)
            return false;
    }
    return true;
}

QString byteText(quint8 value)
{
    // Only the number is put in upper case, so the prefix keeps its small x: 10 gives "0x0A".
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

Result<StrictHex, HexFault> parseStrictHex(const QString& text, HexSeparators separators, QChar mask)
{
    StrictHex hex;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        if (isSeparator(text[pos], separators)) {
            ++pos;
            continue;
        }
        qsizetype end = pos;
        while (end < size && !isSeparator(text[end], separators))
            ++end;
        const QString run = text.mid(pos, end - pos);
        for (const QChar c : run) {
            // A null mask must not be compared, or a null character in the text would pass as a
            // masked digit.
            if (digitValue(c) < 0 && (mask.isNull() || c != mask))
                return failure(HexFault{HexFault::NotADigit, QString(c)});
        }
        // Checked run by run, so "A B" is refused although it holds two digits in all.
        if (run.size() % 2 != 0)
            return failure(HexFault{HexFault::OddDigits, run});
        hex.digits += run.toUpper();
        pos = end;
    }
    if (hex.digits.isEmpty())
        return failure(HexFault{HexFault::NoDigits, {}});
    // Every run had an even length, so a second digit is there for each pair.
    for (qsizetype i = 0; i < hex.digits.size(); i += 2) {
        // A masked digit looks up as -1 and is raised to 0: with mask '*', "2*" gives the byte
        // 0x20.
        const int high = qMax(0, digitValue(hex.digits[i]));
        const int low = qMax(0, digitValue(hex.digits[i + 1]));
        hex.bytes.append(static_cast<char>(high * 16 + low));
    }
    return hex;
}

bool isHexOfLength(const QString& text, int digits)
{
    return text.size() == digits && IsHexString(text);
}

} // namespace Vorquell
