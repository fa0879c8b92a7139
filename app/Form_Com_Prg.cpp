#include "form_com_Gencard.h"
#include "listportscommand.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = Vorquell::runListPortsCommand(argc, argv))
        return *status;
    QApplication app(argc, argv);
    // The same look on every desktop.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    TForm_Com Form_Com;
    Form_Com.show();
    return app.exec();
}
