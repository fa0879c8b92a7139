// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/fileopens.h"

#include "system/posix/native.h"

#include <QFile>
#include <sys/inotify.h>
#include <unistd.h>

namespace Vorquell {

// Collects opens through a non-blocking inotify descriptor: the constructor closes it when the
// folder cannot be watched, so isWatching() answers for both steps, and takeOpened() empties its
// queue.
FileOpenWatch::FileOpenWatch(const QString& folder) : m_watch(NativeFile::adopt(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)))
{
    if (m_watch.isValid() &&
        ::inotify_add_watch(NativeFile::descriptor(m_watch), QFile::encodeName(folder).constData(), IN_OPEN) < 0)
        m_watch.close();
}

QStringList FileOpenWatch::takeOpened()
{
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    // An empty queue fails with EAGAIN, which ends the loop.
    while ((length = ::read(NativeFile::descriptor(m_watch), buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (!(event->mask & IN_ISDIR) && event->len > 0)
                names.append(QFile::decodeName(event->name));
            // Records vary in length, as len counts the name with its padding: a 16-byte header
            // with len 16 moves on 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return names;
}

} // namespace Vorquell
