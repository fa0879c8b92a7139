// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowlanguage.h"

#include "mastercard/usersettings.h"
#include "tools/words/settingswords.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

namespace Vorquell {

namespace {

// Switches the application between its own Chinese texts and an English translation. The state
// lies in two translators, each held by a static QPointer that turns null when its translator is
// deleted; at most one of them is set at a time. applyWindowLanguage() swaps them, and
// windowLanguage() reads the answer back from the English one. startLanguage() and
// storeWindowLanguage() deal only with the choice, through the option or the user setting, and
// leave the translators alone.
QPointer<QTranslator>& englishTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

// Qt's own words (the file choosers' buttons and columns) in Chinese; its sources are English.
QPointer<QTranslator>& qtChineseTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

// The tools' words that are English at their source (profiles, the settings file), in Chinese.
QPointer<QTranslator>& toolWordsChineseTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

void installToolWordsChinese()
{
    QPointer<QTranslator>& chinese = toolWordsChineseTranslator();
    if (chinese)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/vorquell_zh.qm"))) {
        delete translator;
        qWarning("the Chinese of the profile words is missing from the program; they stay English");
        return;
    }
    QCoreApplication::installTranslator(translator);
    chinese = translator;
}

void installQtChinese()
{
    QPointer<QTranslator>& chinese = qtChineseTranslator();
    // Applying Chinese again must not load and install a second translator.
    if (chinese)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Missing without Qt's translations package: the choosers then stay in Qt's English.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    // Remembered only once loaded, so after a failed load the next switch to Chinese tries again.
    chinese = translator;
}

} // namespace

// Trims the name, keeps what stands before the first separator and lowers its case: " ZH-Hans"
// becomes "zh". A name that starts with a separator leaves nothing to compare and gives none.
std::optional<WindowLanguage> languageNamed(const QString& name)
{
    // en_US.UTF-8, en_GB@euro: the language is what stands before the territory.
    const QString language =
        name.trimmed().section(QRegularExpression(QStringLiteral("[_.@-]")), 0, 0).toLower();
    if (language == QLatin1String("en") || language == QLatin1String("english"))
        return WindowLanguage::English;
    if (language == QLatin1String("zh") || language == QLatin1String("chinese") ||
        language == QStringLiteral("中文"))
        return WindowLanguage::Chinese;
    return std::nullopt;
}

QString languageName(WindowLanguage language)
{
    return language == WindowLanguage::English ? QStringLiteral("en") : QStringLiteral("zh");
}

WindowLanguage startLanguage(const std::optional<QString>& option)
{
    // A settings file that cannot be read is warned about once, where the key and password are read.
    const QString name = option ? *option : userSetting(WindowLanguageSetting).value_or(QString());
    // An option given as empty text ends here too: it still overrides the setting, and gives
    // Chinese without a warning.
    if (name.isEmpty())
        return WindowLanguage::Chinese;
    if (const std::optional<WindowLanguage> language = languageNamed(name))
        return *language;
    qWarning().noquote() << QStringLiteral("no window language \"%1\" (%2): the window shows Chinese; "
                                           "en gives English, zh Chinese")
                                .arg(name, option ? QStringLiteral("--lang") : WindowLanguageSetting);
    return WindowLanguage::Chinese;
}

QString storeWindowLanguage(WindowLanguage language)
{
    const Result<void, SettingsFault> kept = writeUserSetting(WindowLanguageSetting, languageName(language));
    // An empty text means the choice was stored.
    return kept.ok() ? QString() : settingsFaultText(kept.fault());
}

void applyWindowLanguage(WindowLanguage language)
{
    QPointer<QTranslator>& english = englishTranslator();
    if (language == WindowLanguage::Chinese) {
        delete english; // its destructor takes it out of the application
        installQtChinese();
        installToolWordsChinese();
        return;
    }
    delete qtChineseTranslator();
    delete toolWordsChineseTranslator();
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
