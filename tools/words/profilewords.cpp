#include "tools/words/profilewords.h"

#include "tools/words/configwords.h"

namespace Vorquell {

QString profileErrorText(const ProfileError& error)
{
    if (!error.secretRejection)
        return error.text;
    return error.text + QStringLiteral(" (") + rejectionText(*error.secretRejection) + QLatin1Char(')');
}

} // namespace Vorquell
