// SPDX-License-Identifier: GPL-3.0-or-later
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

// A language by its usual names, in any case: "en", "en_US", "en-GB", "en_US.UTF-8", "English";
// "zh", "zh_CN", "zh-Hans", "zh_CN.UTF-8", "Chinese", "中文". None for any other name.
std::optional<WindowLanguage> languageNamed(const QString& name);
QString languageName(WindowLanguage language); // "zh" or "en"

// A start's language: the --lang option's when one is given, else the user setting's; Chinese
// without either. A name the program has no language for gives Chinese, with a warning on
// standard error.
WindowLanguage startLanguage(const std::optional<QString>& option);

// Keeps the choice for the next start; the reason, naming the file, when it could not.
QString storeWindowLanguage(WindowLanguage language);

// Installs the English translation compiled into the program, or removes it so the window shows
// its own texts again; Qt's own dialogs (the file choosers) follow, through Qt's translation
// where the system has it. Every widget then receives QEvent::LanguageChange.
void applyWindowLanguage(WindowLanguage language);
WindowLanguage windowLanguage();

} // namespace Vorquell
