#include "tools/words/readerwords.h"

#include "protocol/hexcodec.h"
#include "tools/words/configwords.h"

namespace Vorquell {

QString readerOutputSummary(const ReaderOutput& output)
{
    QString line = QStringLiteral("%1, %2: ").arg(formatLabel(*output.format), byteOrderName(output.order));
    if (output.wiegand)
        line += QStringLiteral("frame ") + output.wiegand->hex();
    else
        line += output.digits;
    if (output.facility)
        line += QStringLiteral(" (facility %1, card %2)").arg(*output.facility).arg(*output.card);
    if (output.droppedBytes() > 0) {
        line += QStringLiteral("; %1 cards share each number").arg(output.cardsPerNumber());
    }
    return line;
}

QString serialNumberOutputLine(const QByteArray& record, const QByteArray& serialNumber)
{
    const QString head = QStringLiteral("reader output for %1: ").arg(BytesToHex(serialNumber));
    const ReaderConfigResult config = readerConfigFromRecord(record);
    if (!config.ok())
        return head + QStringLiteral("not known: ") + config.error;
    const TakenBytes taken = takeBytes(config.config, DataSource::SerialNumber, serialNumber);
    if (!taken.ok())
        return head + QStringLiteral("none: ") + taken.error;
    return head + readerOutputSummary(readerOutput(*config.config.format, taken.bytes, config.config.order));
}

} // namespace Vorquell
