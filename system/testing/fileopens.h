// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

#include <QString>
#include <QStringList>

namespace Vorquell {

// Notes every file opened in one folder while it lives (inotify), by whatever process; the
// folder's own listing is not counted.
class FileOpenWatch
{
public:
    explicit FileOpenWatch(const QString& folder);

    bool isWatching() const { return m_watch.isValid(); }
    // The names of the files opened since the last call, without waiting.
    QStringList takeOpened();

private:
    FileHandle m_watch;
};

} // namespace Vorquell
