#include "hexcodec.h"

namespace {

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

bool IsHexString(const QString& text)
{
    for (const QChar c : text) {
        if (digitValue(c) < 0)
            return false;
    }
    return true;
}
