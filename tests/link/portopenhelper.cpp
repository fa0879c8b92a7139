// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a port as the user it runs as and prints the diagnosis of a failure, so a test can
// see a real refusal from the kernel under another uid.
#include "link/portdiagnosis.h"
#include "tools/words/portwords.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <cstdio>

using namespace Vorquell;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: portopenhelper DEVICE PROGRAMDIR NUMBER\n", stderr);
        return 2;
    }
    QSerialPort port(args.at(1));
    if (port.open(QIODevice::ReadWrite)) {
        std::puts("opened");
        return 1;
    }
    const PortOpenFailure failure{static_cast<quint16>(args.at(3).toUInt()), args.at(1), port.error(),
                                  port.errorString(), QString()};
    const PortDiagnosis diagnosis = diagnoseOpenFailure(failure, ProgramFolders{args.at(2), {}});
    std::printf("%d\n%s\n", static_cast<int>(diagnosis.fault),
                portDiagnosisText(diagnosis).toUtf8().constData());
    return 0;
}
