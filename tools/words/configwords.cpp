#include "tools/words/configwords.h"

#include <QCoreApplication>

namespace Vorquell {

QString rejectionText(ConfigRejection rejection)
{
    switch (rejection) {
    case ConfigRejection::CardKey:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "密钥错误");
    case ConfigRejection::ByteRange:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "数据块起始结束地址选择错误");
    case ConfigRejection::Password:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "密码错误");
    }
    Q_UNREACHABLE();
}

} // namespace Vorquell
