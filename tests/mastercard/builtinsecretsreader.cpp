// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the start values as the window does, warnings and all, for the tests whose settings
// file could hang or swamp the reader. Prints for each value whether it is the built-in one,
// never the value.
#include "mastercard/builtinsecrets.h"
#include "tools/words/settingswords.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Vorquell;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const BuiltinSecrets secrets = readBuiltinSecrets();
    warnAboutStartSecrets(secrets);
    std::printf("cardKey %s\n", secrets.cardKey == BuiltinCardKeyDefault ? "built-in" : "set");
    std::printf("configPassword %s\n",
                secrets.configPassword == BuiltinConfigPasswordDefault ? "built-in" : "set");
    return 0;
}
