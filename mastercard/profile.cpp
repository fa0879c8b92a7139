#include "mastercard/profile.h"

#include "mastercard/profilefile.h"
#include "mastercard/profileini.h"
#include "protocol/cardlayout.h"
#include "protocol/hexcodec.h"
#include "protocol/outputformat.h"
#include "protocol/readeroutput.h"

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

template <typename T> using Names = QList<std::pair<QString, T>>;

// The words a profile names each value by.
const Names<const OutputFormat*>& formatNames()
{
    static const Names<const OutputFormat*> names = [] {
        Names<const OutputFormat*> list;
        for (const OutputFormat& format : outputFormats())
            list.append({format.nameText(), &format});
        return list;
    }();
    return names;
}

const Names<const CardLayout*>& cardNames()
{
    static const Names<const CardLayout*> names = [] {
        Names<const CardLayout*> list;
        for (const CardLayout& layout : cardLayouts())
            list.append({layout.nameText(), &layout});
        return list;
    }();
    return names;
}

const Names<ByteOrder>& byteOrderNames()
{
    static const Names<ByteOrder> names = {{byteOrderName(ByteOrder::LowFirst), ByteOrder::LowFirst},
                                           {byteOrderName(ByteOrder::HighFirst), ByteOrder::HighFirst}};
    return names;
}

const Names<PulseChoice>& pulseNames()
{
    static const Names<PulseChoice> names = {{QStringLiteral("default"), PulseChoice::Default},
                                             {QStringLiteral("custom"), PulseChoice::Custom}};
    return names;
}

const Names<DataSource>& sourceNames()
{
    static const Names<DataSource> names = {{QStringLiteral("serial-number"), DataSource::SerialNumber},
                                            {QStringLiteral("block"), DataSource::Block}};
    return names;
}

const Names<KeyType>& keyTypeNames()
{
    static const Names<KeyType> names = {{QStringLiteral("A"), KeyType::A},
                                         {QStringLiteral("B"), KeyType::B}};
    return names;
}

const Names<bool>& booleanNames()
{
    static const Names<bool> names = {{QStringLiteral("false"), false}, {QStringLiteral("true"), true}};
    return names;
}

template <typename T> QString nameOf(const Names<T>& names, T value)
{
    for (const auto& [name, named] : names) {
        if (named == value)
            return name;
    }
    return QString();
}

using Protocol::CardKeyDigits;
using Protocol::ConfigPasswordDigits;
using Protocol::MaxPulseUnits;

const CardLayout& largestCard()
{
    return cardLayouts().back();
}

Failure<ProfileError> refused(const QString& text)
{
    return failure(ProfileError{text, std::nullopt});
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

// Turns the entries of one file into a profile, one check at a time; the first failure wins.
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

    // The value the entry names, or the default when the key is missing.
    template <typename T>
    bool choice(const QString& group, const QString& key, const Names<T>& names, T& value)
    {
        const IniEntry* entry = find(group, key);
        if (!entry)
            return true;
        QStringList known;
        for (const auto& [name, named] : names) {
            if (name == entry->value) {
                value = named;
                return true;
            }
            known << name;
        }
        m_error =
            where(*entry) +
            QStringLiteral("%1 is not one of %2").arg(shownValue(entry->value), known.join(QLatin1Char('|')));
        return false;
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
    bool secret(const QString& key, int digits, ConfigRejection rejection, QString& value, bool& given)
    {
        const IniEntry* entry = find(SecretsGroup, key);
        if (!entry)
            return true;
        if (!isHexOfLength(entry->value, digits)) {
            m_error = where(*entry) + QStringLiteral("not %1 hex digits").arg(digits);
            m_secretRejection = rejection;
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

    ProfileError error() const { return {m_error, m_secretRejection}; }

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
    std::optional<ConfigRejection> m_secretRejection;
};

bool readSecrets(Interpreter& in, Profile& p)
{
    CardConfiguration& c = p.configuration;
    return in.secret(QStringLiteral("key"), CardKeyDigits, ConfigRejection::CardKey, c.cardKey,
                     p.cardKeyGiven) &&
           in.secret(QStringLiteral("password"), ConfigPasswordDigits, ConfigRejection::Password, c.password,
                     p.configPasswordGiven);
}

bool readName(Interpreter& in, Profile& p)
{
    // An empty name is no name: the file's own name stands, as when the key is missing.
    const IniEntry* name = in.find(ProfileGroup, QStringLiteral("name"));
    if (!name || name->value.isEmpty())
        return true;
    // The name goes into records and outputs that people and spreadsheets read.
    const auto control = [](QChar c) {
        return c.category() == QChar::Other_Control;
    };
    if (std::any_of(name->value.begin(), name->value.end(), control))
        return in.fail(ProfileGroup, QStringLiteral("name"), QStringLiteral("holds a control character"));
    p.name = name->value;
    return true;
}

bool readOutput(Interpreter& in, CardConfiguration& c)
{
    if (!in.choice(OutputGroup, QStringLiteral("format"), formatNames(), c.format) ||
        !in.choice(OutputGroup, QStringLiteral("byte-order"), byteOrderNames(), c.byteOrder) ||
        !in.choice(OutputGroup, QStringLiteral("pulse"), pulseNames(), c.pulse))
        return false;
    const bool custom = c.pulse == PulseChoice::Custom;
    return in.onlyWith(OutputGroup, QStringLiteral("pulse-width"), custom, QStringLiteral("pulse=custom")) &&
           in.onlyWith(OutputGroup, QStringLiteral("pulse-interval"), custom,
                       QStringLiteral("pulse=custom")) &&
           in.number(OutputGroup, QStringLiteral("pulse-width"), 1, MaxPulseUnits, c.pulseWidth,
                     QStringLiteral("a width in")) &&
           in.number(OutputGroup, QStringLiteral("pulse-interval"), 1, MaxPulseUnits, c.pulseInterval,
                     QStringLiteral("an interval in"));
}

// The sector must be on the card, and the block in the sector.
bool readBlockPlace(Interpreter& in, CardConfiguration& c)
{
    if (!in.number(DataGroup, QStringLiteral("sector"), 0, largestCard().lastSector(), c.sector,
                   QStringLiteral("a sector in")))
        return false;
    const int lastSector = c.card->lastSector();
    if (c.sector > lastSector) {
        return in.fail(DataGroup, QStringLiteral("sector"),
                       QStringLiteral("%1 is not a sector of an %2 card (0..%3)")
                           .arg(c.sector)
                           .arg(c.card->nameText())
                           .arg(lastSector));
    }
    const int lastBlock = blocksInSector(c.sector) - 1;
    if (!in.number(DataGroup, QStringLiteral("block"), 0, blocksInSector(largestCard().lastSector()) - 1,
                   c.block, QStringLiteral("a block in")))
        return false;
    if (c.block > lastBlock) {
        return in.fail(DataGroup, QStringLiteral("block"),
                       QStringLiteral("%1 is not a block of sector %2 (0..%3)")
                           .arg(c.block)
                           .arg(c.sector)
                           .arg(lastBlock));
    }
    return true;
}

bool readData(Interpreter& in, CardConfiguration& c)
{
    if (!in.choice(DataGroup, QStringLiteral("source"), sourceNames(), c.source) ||
        !in.choice(DataGroup, QStringLiteral("card"), cardNames(), c.card))
        return false;
    const bool block = c.source == DataSource::Block;
    for (const char* key : {"sector", "block", "key-type", "first-byte", "last-byte"}) {
        if (!in.onlyWith(DataGroup, QLatin1String(key), block, QStringLiteral("source=block")))
            return false;
    }
    return readBlockPlace(in, c) &&
           in.choice(DataGroup, QStringLiteral("key-type"), keyTypeNames(), c.keyType) &&
           in.number(DataGroup, QStringLiteral("first-byte"), 0, BlockBytes - 1, c.firstByte,
                     QStringLiteral("a byte offset in")) &&
           in.number(DataGroup, QStringLiteral("last-byte"), 0, BlockBytes - 1, c.lastByte,
                     QStringLiteral("a byte offset in"));
}

bool readProtection(Interpreter& in, CardConfiguration& c)
{
    return in.choice(ProtectionGroup, QStringLiteral("lock"), booleanNames(), c.locked) &&
           in.choice(ProtectionGroup, QStringLiteral("password-enabled"), booleanNames(), c.passwordEnabled);
}

bool readProfileGroups(Interpreter& in, Profile& p)
{
    CardConfiguration& c = p.configuration;
    return readName(in, p) && readOutput(in, c) && readData(in, c) && readProtection(in, c) &&
           in.onlyWith(SecretsGroup, QStringLiteral("key"), c.source == DataSource::Block,
                       QStringLiteral("source=block")) &&
           readSecrets(in, p);
}

// The window's defaults, with no secrets: the caller's start values fill those.
Profile defaultProfile(const QString& path)
{
    Profile profile;
    profile.name = QFileInfo(path).completeBaseName();
    return profile;
}

Result<Profile, ProfileError> interpret(const QString& path, const QByteArray& bytes, FileKind kind,
                                        Profile profile, const SmallFile* file)
{
    const IniDocument document = parseIni(bytes);
    if (!document.ok())
        return refused(path + QStringLiteral(": ") + document.error);
    if (file && (kind == FileKind::Secrets || document.hasGroup(SecretsGroup))) {
        const QString problem = secretsFileProblem(path, *file);
        if (!problem.isEmpty())
            return refused(problem);
    }
    Interpreter in(path, document, kind);
    const QString structure = in.checkStructure();
    if (!structure.isEmpty())
        return refused(structure);
    const bool read = kind == FileKind::Profile ? readProfileGroups(in, profile) : readSecrets(in, profile);
    if (!read)
        return failure(in.error());
    return profile;
}

Result<Profile, ProfileError> readFile(const QString& path, FileKind kind, const Profile& profile)
{
    const SmallFile file = readSmallFile(path, MaxProfileFileSize);
    if (!file.error.isEmpty())
        return refused(file.error);
    return interpret(path, file.bytes, kind, profile, &file);
}

} // namespace

void Profile::fillStartSecrets(const QString& cardKey, const QString& configPassword)
{
    if (!cardKeyGiven)
        configuration.cardKey = cardKey;
    if (!configPasswordGiven)
        configuration.password = configPassword;
}

Result<Profile, ProfileError> readProfile(const QString& path, const QString& secretsPath)
{
    Result<Profile, ProfileError> result = readFile(path, FileKind::Profile, defaultProfile(path));
    if (!result.ok() || secretsPath.isEmpty())
        return result;
    // One secrets file may serve several profiles: a card key there is simply unused in Mode0.
    return readFile(secretsPath, FileKind::Secrets, result.value());
}

QByteArray profileText(const Profile& profile, bool withSecrets)
{
    const CardConfiguration& c = profile.configuration;
    const bool block = c.source == DataSource::Block;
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
    add(QStringLiteral("format"), c.format->nameText());
    add(QStringLiteral("byte-order"), byteOrderName(c.byteOrder));
    add(QStringLiteral("pulse"), nameOf(pulseNames(), c.pulse));
    if (c.pulse == PulseChoice::Custom) {
        add(QStringLiteral("pulse-width"), QString::number(c.pulseWidth));
        add(QStringLiteral("pulse-interval"), QString::number(c.pulseInterval));
    }

    lines << QString() << QStringLiteral("[data]");
    add(QStringLiteral("source"), nameOf(sourceNames(), c.source));
    add(QStringLiteral("card"), c.card->nameText());
    if (block) {
        add(QStringLiteral("sector"), QString::number(c.sector));
        add(QStringLiteral("block"), QString::number(c.block));
        add(QStringLiteral("key-type"), nameOf(keyTypeNames(), c.keyType));
        add(QStringLiteral("first-byte"), QString::number(c.firstByte));
        add(QStringLiteral("last-byte"), QString::number(c.lastByte));
    }

    lines << QString() << QStringLiteral("[protection]");
    add(QStringLiteral("lock"), nameOf(booleanNames(), c.locked));
    add(QStringLiteral("password-enabled"), nameOf(booleanNames(), c.passwordEnabled));

    if (withSecrets) {
        lines << QString() << QStringLiteral("[secrets]");
        if (block)
            add(QStringLiteral("key"), c.cardKey);
        add(QStringLiteral("password"), c.password);
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

Result<void, ProfileError> writeProfile(const QString& path, const Profile& profile, bool withSecrets)
{
    const QByteArray text = profileText(profile, withSecrets);
    // What cannot be read back is not written: the error names the key as reading would.
    const Result<Profile, ProfileError> check =
        interpret(path, text, FileKind::Profile, defaultProfile(path), nullptr);
    if (!check.ok())
        return failure(check.fault());
    if (const QString error = writeFileAtomically(path, text, withSecrets); !error.isEmpty())
        return refused(error);
    return {};
}

} // namespace Vorquell
