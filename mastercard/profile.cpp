#include "mastercard/profile.h"

#include "mastercard/profilefile.h"
#include "mastercard/profileini.h"
#include "protocol/cardlayout.h"
#include "protocol/hexcodec.h"
#include "protocol/outputformat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>

namespace Vorquell {

namespace {

const QString ProfileGroup = QStringLiteral("profile");
const QString OutputGroup = QStringLiteral("output");
const QString DataGroup = QStringLiteral("data");
const QString ProtectionGroup = QStringLiteral("protection");
const QString SecretsGroup = QStringLiteral("secrets");

struct GroupKeys
{
    QString group;
    QStringList keys;
};

const QList<GroupKeys>& knownKeys()
{
    static const QList<GroupKeys> known = {
        {ProfileGroup, {QStringLiteral("name")}},
        {OutputGroup,
         {QStringLiteral("format"), QStringLiteral("byte-order"), QStringLiteral("pulse"),
          QStringLiteral("pulse-width"), QStringLiteral("pulse-interval")}},
        {DataGroup,
         {QStringLiteral("source"), QStringLiteral("card"), QStringLiteral("sector"), QStringLiteral("block"),
          QStringLiteral("key-type"), QStringLiteral("first-byte"), QStringLiteral("last-byte")}},
        {ProtectionGroup, {QStringLiteral("lock"), QStringLiteral("password-enabled")}},
        {SecretsGroup, {QStringLiteral("key"), QStringLiteral("password")}},
    };
    return known;
}

// Values in the order of the window's items, so a value's position is the item's index.
QStringList formatNames()
{
    QStringList names;
    for (const OutputFormat& format : outputFormats())
        names << format.nameText();
    return names;
}

// The format's name for the window's output mode and group item; empty when none is.
QString formatName(const ConfigChoices& c)
{
    const int item = c.outModeIndex == 0 ? c.wiegandIndex : c.abaIndex;
    for (const OutputFormat& format : outputFormats()) {
        if (format.outModeIndex == c.outModeIndex && format.groupIndex == item)
            return format.nameText();
    }
    return QString();
}
const QStringList ByteOrders = {QStringLiteral("low-first"), QStringLiteral("high-first")};
const QStringList Pulses = {QStringLiteral("default"), QStringLiteral("custom")};
const QStringList Sources = {QStringLiteral("serial-number"), QStringLiteral("block")};
const QStringList KeyTypes = {QStringLiteral("A"), QStringLiteral("B")};
const QStringList Booleans = {QStringLiteral("false"), QStringLiteral("true")};

using Protocol::CardKeyDigits;
using Protocol::ConfigPasswordDigits;
using Protocol::MaxPulseUnits;

// The card names in the window's order, like the other value lists.
QStringList cardNames()
{
    QStringList names;
    for (const CardLayout& layout : cardLayouts())
        names << layout.nameText();
    return names;
}

const CardLayout& largestCard()
{
    return cardLayouts().back();
}

// A value as an error shows it: a short one in quotes, a longer one not at all, since it may be
// a secret typed into the wrong key.
QString shownValue(const QString& value)
{
    constexpr int LongestShown = 4;
    if (value.size() > LongestShown)
        return QStringLiteral("the value given");
    return QLatin1Char('"') + value + QLatin1Char('"');
}

enum class FileKind
{
    Profile,
    Secrets
};

// Turns the entries of one file into choices, one check at a time; the first failure wins.
class Interpreter
{
public:
    Interpreter(const QString& fileName, const IniDocument& document, FileKind kind)
        : m_file(fileName), m_document(document), m_kind(kind)
    {
    }

    QString checkStructure()
    {
        for (const IniGroup& group : m_document.groups) {
            const GroupKeys* known = findGroup(group.name);
            if (!known) {
                // Not named: "[secrets A1B2...]" would show a secret.
                return QStringLiteral(
                           "%1: line %2: unknown group; the groups are [profile], [output], [data], "
                           "[protection] and [secrets]")
                    .arg(m_file, QString::number(group.line));
            }
            if (m_kind == FileKind::Secrets && group.name != SecretsGroup)
                return QStringLiteral("%1: [%2]: a secrets file holds only [secrets]")
                    .arg(m_file, group.name);
        }
        for (const IniEntry& entry : m_document.entries) {
            const GroupKeys* known = findGroup(entry.group);
            if (!known->keys.contains(entry.key)) {
                // In [secrets] a stray name may be a mistyped secret: the line stands in for it.
                const QString place =
                    entry.group == SecretsGroup
                        ? QStringLiteral("%1: [secrets] line %2: ").arg(m_file).arg(entry.line)
                        : where(entry);
                return place + QStringLiteral("unknown key; [%1] knows %2")
                                   .arg(entry.group, known->keys.join(QStringLiteral(", ")));
            }
            if (!entry.valueError.isEmpty())
                return QStringLiteral("%1: line %2: [%3] %4: %5")
                    .arg(m_file, QString::number(entry.line), entry.group, entry.key, entry.valueError);
            const QString id = entry.group + QLatin1Char('/') + entry.key;
            if (m_seen.contains(id)) {
                return where(entry) + QStringLiteral("given twice, on lines %1 and %2")
                                          .arg(m_seen[id]->line)
                                          .arg(entry.line);
            }
            m_seen.insert(id, &entry);
        }
        return {};
    }

    const IniEntry* find(const QString& group, const QString& key) const
    {
        return m_seen.value(group + QLatin1Char('/') + key, nullptr);
    }

    // The index of the value in its set, or the default when the key is missing.
    bool choice(const QString& group, const QString& key, const QStringList& values, int& index)
    {
        const IniEntry* entry = find(group, key);
        if (!entry)
            return true;
        index = values.indexOf(entry->value);
        if (index < 0) {
            m_error = where(*entry) + QStringLiteral("%1 is not one of %2")
                                          .arg(shownValue(entry->value), values.join(QLatin1Char('|')));
            return false;
        }
        return true;
    }

    bool number(const QString& group, const QString& key, int low, int high, int& value, const QString& what)
    {
        const IniEntry* entry = find(group, key);
        if (!entry)
            return true;
        bool digitsOnly = !entry->value.isEmpty() && entry->value.size() <= 9;
        for (const QChar c : entry->value)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int n = digitsOnly ? entry->value.toInt() : -1;
        if (n < low || n > high) {
            m_error =
                where(*entry) +
                QStringLiteral("%1 is not %2 %3..%4").arg(shownValue(entry->value), what).arg(low).arg(high);
            return false;
        }
        value = n;
        return true;
    }

    // A secret is checked the way the window checks its box, and never repeated in the error.
    bool secret(const QString& key, int digits, const QString& rejection, QString& value, bool& given)
    {
        const IniEntry* entry = find(SecretsGroup, key);
        if (!entry)
            return true;
        if (!isHexOfLength(entry->value, digits)) {
            m_error = where(*entry) + QStringLiteral("not %1 hex digits (%2)").arg(digits).arg(rejection);
            return false;
        }
        value = entry->value.toUpper();
        given = true;
        return true;
    }

    bool onlyWith(const QString& group, const QString& key, bool applies, const QString& condition)
    {
        const IniEntry* entry = find(group, key);
        if (entry && !applies) {
            m_error = where(*entry) + QStringLiteral("applies only with %1").arg(condition);
            return false;
        }
        return true;
    }

    bool fail(const QString& group, const QString& key, const QString& reason)
    {
        m_error = where(*find(group, key)) + reason;
        return false;
    }

    QString error() const { return m_error; }

private:
    static const GroupKeys* findGroup(const QString& name)
    {
        for (const GroupKeys& known : knownKeys()) {
            if (known.group == name)
                return &known;
        }
        return nullptr;
    }

    QString where(const IniEntry& entry) const
    {
        return QStringLiteral("%1: [%2] %3: ").arg(m_file, entry.group, entry.key);
    }

    QString m_file;
    const IniDocument& m_document;
    FileKind m_kind;
    QHash<QString, const IniEntry*> m_seen;
    QString m_error;
};

bool readSecrets(Interpreter& in, Profile& p)
{
    // The window's words for a bad key and password, in its language where it shows them.
    return in.secret(QStringLiteral("key"), CardKeyDigits,
                     QCoreApplication::translate("Vorquell::WriteOutcome", "密钥错误"), p.choices.cardKey,
                     p.cardKeyGiven) &&
           in.secret(QStringLiteral("password"), ConfigPasswordDigits,
                     QCoreApplication::translate("Vorquell::WriteOutcome", "密码错误"),
                     p.choices.configPassword, p.configPasswordGiven);
}

bool readChoices(Interpreter& in, Profile& p)
{
    ConfigChoices& c = p.choices;
    // An empty name is no name: the file's own name stands, as when the key is missing.
    if (const IniEntry* name = in.find(ProfileGroup, QStringLiteral("name"));
        name && !name->value.isEmpty()) {
        // The name goes into records and outputs that people and spreadsheets read.
        const auto control = [](QChar c) {
            return c.category() == QChar::Other_Control;
        };
        if (std::any_of(name->value.begin(), name->value.end(), control))
            return in.fail(ProfileGroup, QStringLiteral("name"), QStringLiteral("holds a control character"));
        p.name = name->value;
    }

    int formatIndex = 0;
    if (!in.choice(OutputGroup, QStringLiteral("format"), formatNames(), formatIndex))
        return false;
    const OutputFormat& format = outputFormats().at(formatIndex);
    c.outModeIndex = format.outModeIndex;
    (format.outModeIndex == 0 ? c.wiegandIndex : c.abaIndex) = format.groupIndex;

    int order = 0;
    if (!in.choice(OutputGroup, QStringLiteral("byte-order"), ByteOrders, order))
        return false;
    c.highByteFirst = order == 1;

    if (!in.choice(OutputGroup, QStringLiteral("pulse"), Pulses, p.pulseIndex))
        return false;
    const bool custom = p.pulseIndex == 1;
    int width = Protocol::DefaultPulseWidth;
    int interval = Protocol::DefaultPulseInterval;
    if (!in.onlyWith(OutputGroup, QStringLiteral("pulse-width"), custom, QStringLiteral("pulse=custom")) ||
        !in.onlyWith(OutputGroup, QStringLiteral("pulse-interval"), custom, QStringLiteral("pulse=custom")) ||
        !in.number(OutputGroup, QStringLiteral("pulse-width"), 1, MaxPulseUnits, width,
                   QStringLiteral("a width in")) ||
        !in.number(OutputGroup, QStringLiteral("pulse-interval"), 1, MaxPulseUnits, interval,
                   QStringLiteral("an interval in")))
        return false;
    c.pulseWidthIndex = width - 1;
    c.pulseIntervalIndex = interval - 1;

    if (!in.choice(DataGroup, QStringLiteral("source"), Sources, c.dataModeIndex) ||
        !in.choice(DataGroup, QStringLiteral("card"), cardNames(), p.cardTypeIndex))
        return false;
    const bool block = c.dataModeIndex == 1;
    for (const char* key : {"sector", "block", "key-type", "first-byte", "last-byte"}) {
        if (!in.onlyWith(DataGroup, QLatin1String(key), block, QStringLiteral("source=block")))
            return false;
    }
    if (!in.number(DataGroup, QStringLiteral("sector"), 0, largestCard().lastSector(), c.sectorIndex,
                   QStringLiteral("a sector in")))
        return false;
    const CardLayout& card = cardLayoutAt(p.cardTypeIndex);
    const int lastSector = card.lastSector();
    if (c.sectorIndex > lastSector) {
        return in.fail(DataGroup, QStringLiteral("sector"),
                       QStringLiteral("%1 is not a sector of an %2 card (0..%3)")
                           .arg(c.sectorIndex)
                           .arg(card.nameText())
                           .arg(lastSector));
    }
    c.sectorText = QString::number(c.sectorIndex);
    const int lastBlock = blocksInSector(c.sectorIndex) - 1;
    if (!in.number(DataGroup, QStringLiteral("block"), 0, blocksInSector(largestCard().lastSector()) - 1,
                   c.blockIndex, QStringLiteral("a block in")))
        return false;
    if (c.blockIndex > lastBlock) {
        return in.fail(DataGroup, QStringLiteral("block"),
                       QStringLiteral("%1 is not a block of sector %2 (0..%3)")
                           .arg(c.blockIndex)
                           .arg(c.sectorIndex)
                           .arg(lastBlock));
    }
    if (!in.choice(DataGroup, QStringLiteral("key-type"), KeyTypes, c.keyTypeIndex) ||
        !in.number(DataGroup, QStringLiteral("first-byte"), 0, BlockBytes - 1, c.rangeStartIndex,
                   QStringLiteral("a byte offset in")) ||
        !in.number(DataGroup, QStringLiteral("last-byte"), 0, BlockBytes - 1, c.rangeEndIndex,
                   QStringLiteral("a byte offset in")))
        return false;

    int lock = 0;
    int password = 0;
    if (!in.choice(ProtectionGroup, QStringLiteral("lock"), Booleans, lock) ||
        !in.choice(ProtectionGroup, QStringLiteral("password-enabled"), Booleans, password))
        return false;
    c.locked = lock == 1;
    c.passwordSetIndex = password == 1 ? 0 : 1;

    return in.onlyWith(SecretsGroup, QStringLiteral("key"), block, QStringLiteral("source=block")) &&
           readSecrets(in, p);
}

// The window's defaults, with no secrets: the caller's start values fill those.
Profile defaultProfile(const QString& path)
{
    Profile profile;
    profile.name = QFileInfo(path).completeBaseName();
    return profile;
}

ProfileResult interpret(const QString& path, const QByteArray& bytes, FileKind kind, Profile profile,
                        const SmallFile* file)
{
    const IniDocument document = parseIni(bytes);
    if (!document.ok())
        return {profile, path + QStringLiteral(": ") + document.error};
    if (file && (kind == FileKind::Secrets || document.hasGroup(SecretsGroup))) {
        const QString problem = secretsFileProblem(path, *file);
        if (!problem.isEmpty())
            return {profile, problem};
    }
    Interpreter in(path, document, kind);
    const QString structure = in.checkStructure();
    if (!structure.isEmpty())
        return {profile, structure};
    const bool read = kind == FileKind::Profile ? readChoices(in, profile) : readSecrets(in, profile);
    return {profile, read ? QString() : in.error()};
}

ProfileResult readFile(const QString& path, FileKind kind, const Profile& profile)
{
    const SmallFile file = readSmallFile(path, MaxProfileFileSize);
    if (!file.error.isEmpty())
        return {profile, file.error};
    return interpret(path, file.bytes, kind, profile, &file);
}

QString token(const QStringList& values, int index)
{
    return index >= 0 && index < values.size() ? values[index] : QString();
}

} // namespace

void Profile::fillStartSecrets(const QString& cardKey, const QString& configPassword)
{
    if (!cardKeyGiven)
        choices.cardKey = cardKey;
    if (!configPasswordGiven)
        choices.configPassword = configPassword;
}

ProfileResult readProfile(const QString& path, const QString& secretsPath)
{
    ProfileResult result = readFile(path, FileKind::Profile, defaultProfile(path));
    if (!result.ok() || secretsPath.isEmpty())
        return result;
    // One secrets file may serve several profiles: a card key there is simply unused in Mode0.
    return readFile(secretsPath, FileKind::Secrets, result.profile);
}

QByteArray profileText(const Profile& profile, bool withSecrets)
{
    const ConfigChoices& c = profile.choices;
    const bool block = c.dataModeIndex == 1;
    QStringList lines;
    auto add = [&lines](const QString& key, const QString& value) {
        lines << key + QLatin1Char('=') + value;
    };
    // Without a name, reading takes the file's base name.
    if (!profile.name.isEmpty()) {
        lines << QStringLiteral("[profile]");
        add(QStringLiteral("name"), quotedIniValue(profile.name));
        lines << QString();
    }
    lines << QStringLiteral("[output]");
    add(QStringLiteral("format"), formatName(c));
    add(QStringLiteral("byte-order"), ByteOrders[c.highByteFirst ? 1 : 0]);
    add(QStringLiteral("pulse"), token(Pulses, profile.pulseIndex));
    if (profile.pulseIndex == 1) {
        add(QStringLiteral("pulse-width"), QString::number(c.pulseWidthIndex + 1));
        add(QStringLiteral("pulse-interval"), QString::number(c.pulseIntervalIndex + 1));
    }

    lines << QString() << QStringLiteral("[data]");
    add(QStringLiteral("source"), token(Sources, c.dataModeIndex));
    add(QStringLiteral("card"), token(cardNames(), profile.cardTypeIndex));
    if (block) {
        add(QStringLiteral("sector"), c.sectorText);
        add(QStringLiteral("block"), QString::number(c.blockIndex));
        add(QStringLiteral("key-type"), token(KeyTypes, c.keyTypeIndex));
        add(QStringLiteral("first-byte"), QString::number(c.rangeStartIndex));
        add(QStringLiteral("last-byte"), QString::number(c.rangeEndIndex));
    }

    lines << QString() << QStringLiteral("[protection]");
    add(QStringLiteral("lock"), Booleans[c.locked ? 1 : 0]);
    add(QStringLiteral("password-enabled"), Booleans[c.passwordSetIndex == 0 ? 1 : 0]);

    if (withSecrets) {
        lines << QString() << QStringLiteral("[secrets]");
        if (block)
            add(QStringLiteral("key"), c.cardKey);
        add(QStringLiteral("password"), c.configPassword);
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QString writeProfile(const QString& path, const Profile& profile, bool withSecrets)
{
    const QByteArray text = profileText(profile, withSecrets);
    // What cannot be read back is not written: the error names the key as reading would.
    const ProfileResult check = interpret(path, text, FileKind::Profile, defaultProfile(path), nullptr);
    if (!check.ok())
        return check.error;
    return writeFileAtomically(path, text, withSecrets);
}

} // namespace Vorquell
