// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/portholdersurvey.h"

#include "link/portdiagnosis.h"

#include <QThread>
#include <memory>

namespace Vorquell {

PortHolderSurvey::~PortHolderSurvey()
{
    for (const QPointer<QThread>& thread : std::as_const(m_running)) {
        if (!thread)
            continue;
        thread->wait();
        delete thread; // its finished signal no longer reaches anybody to take it away
    }
}

void PortHolderSurvey::start(int port, const QString& devicePath)
{
    auto holders = std::make_shared<QList<ProcessInfo>>();
    QThread* thread = QThread::create([devicePath, holders] { *holders = otherHolders(devicePath); });
    // Its finished signal comes from the survey's own thread, and is taken here on this one.
    connect(thread, &QThread::finished, this, [this, thread, port, devicePath, holders] {
        m_running.removeAll(thread);
        thread->deleteLater();
        emit surveyed(port, devicePath, *holders);
    });
    m_running.append(thread);
    thread->start(QThread::IdlePriority); // an opening and its probe come first
}

} // namespace Vorquell
