#include "app/windowlanguage.h"

#include "mastercard/usersettings.h"
#include "tools/words/settingswords.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

namespace Vorquell {

namespace {

QPointer<QTranslator>& englishTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

WindowLanguage languageNamed(const QString& name)
{
    return name == QLatin1String("en") ? WindowLanguage::English : WindowLanguage::Chinese;
}

QString languageName(WindowLanguage language)
{
    return language == WindowLanguage::English ? QStringLiteral("en") : QStringLiteral("zh");
}

WindowLanguage startLanguage(const std::optional<QString>& option)
{
    if (option)
        return languageNamed(*option);
    // A settings file that cannot be read is warned about once, where the key and password are read.
    return languageNamed(userSetting(WindowLanguageSetting).value_or(QString()));
}

QString storeWindowLanguage(WindowLanguage language)
{
    const Result<void, SettingsFault> kept = writeUserSetting(WindowLanguageSetting, languageName(language));
    return kept.ok() ? QString() : settingsFaultText(kept.fault());
}

void applyWindowLanguage(WindowLanguage language)
{
    QPointer<QTranslator>& english = englishTranslator();
    if (language == WindowLanguage::Chinese) {
        delete english; // its destructor takes it out of the application
        return;
    }
    if (english)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/vorquell_en.qm"))) {
        delete translator;
        qWarning("the English translation is missing from the program; the window stays Chinese");
        return;
    }
    QCoreApplication::installTranslator(translator);
    english = translator;
}

WindowLanguage windowLanguage()
{
    return englishTranslator() ? WindowLanguage::English : WindowLanguage::Chinese;
}

} // namespace Vorquell
