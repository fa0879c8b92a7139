// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/deviceholders.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QThread;

namespace Vorquell {

// Looks, away from the window's thread, for the other programs that have a device open: a scan
// of every process's open files takes longer than an opening should wait for.
class PortHolderSurvey : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Waits for a survey still running: it only reads /proc, so that is soon.
    ~PortHolderSurvey() override;

    // Port n's device; n comes back with the answer.
    void start(int port, const QString& devicePath);

signals:
    // On the thread the survey lives in, once the programs are known; none may be there.
    void surveyed(int port, const QString& devicePath, const QList<ProcessInfo>& holders);

private:
    QList<QPointer<QThread>> m_running;
};

} // namespace Vorquell
