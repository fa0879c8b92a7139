#pragma once

#include <QString>
#include <optional>

namespace Vorquell {

enum class WindowLanguage
{
    Chinese, // the window's own texts
    English
};

// Where the choice made in the window is kept for the next start.
inline const QString WindowLanguageSetting = QStringLiteral("ui/language");

// "en" is English; any other name, and none, is Chinese.
WindowLanguage languageNamed(const QString& name);
QString languageName(WindowLanguage language); // "zh" or "en"

// A start's language: the --lang option's when one is given, else the user setting's.
WindowLanguage startLanguage(const std::optional<QString>& option);

// Keeps the choice for the next start; the reason, naming the file, when it could not.
QString storeWindowLanguage(WindowLanguage language);

// Installs the English translation compiled into the program, or removes it so the window shows
// its own texts again; every widget then receives QEvent::LanguageChange.
void applyWindowLanguage(WindowLanguage language);
WindowLanguage windowLanguage();

} // namespace Vorquell
