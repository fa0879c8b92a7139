// SPDX-License-Identifier: GPL-3.0-or-later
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

// Turns the text of a card profile into a Profile and writes a Profile back as the same kind of
// text. Reading goes from readProfile() through readFile() to interpret(), which parses the INI
// text, has an Interpreter check its groups and keys, and then lets the read functions copy the
// values over a profile of defaults, stopping at the first failure. A separate secrets file, when
// given, takes the same path on top of the profile already read. Writing builds the text in
// profileText(), and writeProfile() runs it through interpret() before it goes to disk. Both
// directions take their key and value words from the same tables, so a word changed there changes
// for reader and writer alike.
const QString ProfileGroup = QStringLiteral("profile");
const QString OutputGroup = QStringLiteral("output");
const QString DataGroup = QStringLiteral("data");
const QString ProtectionGroup = QStringLiteral("protection");
const QString SecretsGroup = QStringLiteral("secrets");

// Every key of a profile, in the order the writer puts them; the readers, the writer and the
// check for keys a profile may not have all take their names from keyRows().
enum class ProfileKey
{
    Name,
    Format,
    ByteOrder,
    Pulse,
    PulseWidth,
    PulseInterval,
    Source,
    Card,
    Sector,
    Block,
    KeyType,
    FirstByte,
    LastByte,
    Lock,
    PasswordEnabled,
    CardKey,
    Password,
};

// Ties a key to the group it stands in and to its spelling in the file.
struct KeyRow
{
    ProfileKey key;
    QString group;
    QString name;
};

// The position of a row is its key's enum value, since keyName() indexes the list with it. A key
// added to ProfileKey needs its row at the same place here, or the keys after it take each other's
// names. The rows of one group must also stay next to each other, because knownKeys() starts a new
// group whenever the group name changes.
const QList<KeyRow>& keyRows()
{
    static const QList<KeyRow> rows = {
        {ProfileKey::Name, ProfileGroup, QStringLiteral("name")},
        {ProfileKey::Format, OutputGroup, QStringLiteral("format")},
        {ProfileKey::ByteOrder, OutputGroup, QStringLiteral("byte-order")},
        {ProfileKey::Pulse, OutputGroup, QStringLiteral("pulse")},
        {ProfileKey::PulseWidth, OutputGroup, QStringLiteral("pulse-width")},
        {ProfileKey::PulseInterval, OutputGroup, QStringLiteral("pulse-interval")},
        {ProfileKey::Source, DataGroup, QStringLiteral("source")},
        {ProfileKey::Card, DataGroup, QStringLiteral("card")},
        {ProfileKey::Sector, DataGroup, QStringLiteral("sector")},
        {ProfileKey::Block, DataGroup, QStringLiteral("block")},
        {ProfileKey::KeyType, DataGroup, QStringLiteral("key-type")},
        {ProfileKey::FirstByte, DataGroup, QStringLiteral("first-byte")},
        {ProfileKey::LastByte, DataGroup, QStringLiteral("last-byte")},
        {ProfileKey::Lock, ProtectionGroup, QStringLiteral("lock")},
        {ProfileKey::PasswordEnabled, ProtectionGroup, QStringLiteral("password-enabled")},
        {ProfileKey::CardKey, SecretsGroup, QStringLiteral("key")},
        {ProfileKey::Password, SecretsGroup, QStringLiteral("password")},
    };
    return rows;
}

// The rows are in the keys' order.
const QString& keyName(ProfileKey key)
{
    return keyRows().at(static_cast<int>(key)).name;
}

// "key=value", as a profile has it.
QString entryText(ProfileKey key, const QString& value)
{
    return keyName(key) + QLatin1Char('=') + value;
}

QString groupLine(const QString& group)
{
    return QLatin1Char('[') + group + QLatin1Char(']');
}

// One group's name with the keys it may hold, which also serve as the choices listed in an unknown
// key error.
struct GroupKeys
{
    QString group;
    QStringList keys;
};

// Folds the rows of keyRows() into one element for each run of rows with the same group: "profile"
// gets its one key, "output" the next five, and so on. If a group's rows were split, it would
// appear twice here, and findGroup() would give only the first part, so that the keys of the
// second would be refused as unknown.
const QList<GroupKeys>& knownKeys()
{
    static const QList<GroupKeys> known = [] {
        QList<GroupKeys> groups;
        for (const KeyRow& row : keyRows()) {
            if (groups.isEmpty() || groups.back().group != row.group)
                groups.append({row.group, {}});
            groups.back().keys.append(row.name);
        }
        return groups;
    }();
    return known;
}

// Pairs of word and value, searched by word when reading and by value when writing. The order of
// the pairs is the order in which a refused value's choices are listed.
template <typename T> using Names = QList<std::pair<QString, T>>;

// The words a profile names each value by.
const Names<const OutputFormat*>& formatNames()
{
    // The list is built once and keeps pointers to the elements of outputFormats(), so those
    // elements must stay where they are for as long as the program uses profiles. nameOf() and
    // choice() work on the pointers, not on copies of the formats.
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
    // Holds pointers into cardLayouts() in the same way as formatNames() does for the formats,
    // with the same need for elements that stay in place.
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
    // Only these two lower-case words are taken; "yes", "1" or "True" end in a NotAChoice error.
    static const Names<bool> names = {{QStringLiteral("false"), false}, {QStringLiteral("true"), true}};
    return names;
}

// The reverse of Interpreter::choice(): gives the first word paired with the value. A value that
// is not in the table gives a null string, which would be written as "key=" and which choice()
// then refuses, so a new enum value needs its word in the table.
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

// Relies on cardLayouts() being ordered with the largest card last. readBlockPlace() takes its
// widest sector and block limits from here, so another order would refuse places that exist on a
// larger card.
const CardLayout& largestCard()
{
    return cardLayouts().back();
}

// A Profile file may have any of the known groups, secrets included; a Secrets file may have the
// secrets group alone.
enum class FileKind
{
    Profile,
    Secrets
};

// Turns the entries of one file into a profile, one check at a time; the first failure wins.
class Interpreter
{
public:
    // Keeps a reference to the document, and later pointers to its entries, so the document must
    // outlive the interpreter. The file name goes into the error at once, as the later steps fill
    // in only the other facts.
    Interpreter(const QString& fileName, const IniDocument& document, FileKind kind)
        : m_document(document), m_kind(kind)
    {
        m_error.file = fileName;
    }

    // Must succeed before any value is read: it fills m_seen, the only place where find() looks.
    // Groups are checked before entries, so that the second loop can count on findGroup() finding
    // the group of each entry.
    bool checkStructure()
    {
        for (const IniGroup& group : m_document.groups) {
            if (!findGroup(group.name)) {
                // Not named: "[secrets A1B2...]" would show a secret.
                m_error.kind = ProfileFaultKind::UnknownGroup;
                m_error.line = group.line;
                return false;
            }
            // This group's name passed the check above, so it is one of the known words and can be
            // shown in the error without giving away a secret.
            if (m_kind == FileKind::Secrets && group.name != SecretsGroup) {
                m_error.kind = ProfileFaultKind::NotSecretsGroup;
                m_error.group = group.name;
                return false;
            }
        }
        for (const IniEntry& entry : m_document.entries) {
            const GroupKeys* known = findGroup(entry.group);
            if (!known->keys.contains(entry.key)) {
                at(entry, ProfileFaultKind::UnknownKey);
                m_error.choices = known->keys;
                return false;
            }
            // Comes after the key check and before the one for repeats, so a second "sector" entry
            // whose value is also malformed is reported as BadValue, not as GivenTwice.
            if (entry.valueFault) {
                at(entry, ProfileFaultKind::BadValue);
                m_error.ini = *entry.valueFault;
                return false;
            }
            // The group is part of the identity, as in "data/sector", so the same key name in two
            // groups does not count as a repeat.
            const QString id = entry.group + QLatin1Char('/') + entry.key;
            if (m_seen.contains(id)) {
                at(entry, ProfileFaultKind::GivenTwice);
                // The error's line is that of the repeated entry, set by at(); the line of the
                // entry it repeats goes along, so that a message can point to both.
                m_error.firstLine = m_seen[id]->line;
                return false;
            }
            m_seen.insert(id, &entry);
        }
        return true;
    }

    // Gives null for a key that is not in the file, which callers take as "keep the default". The
    // pointer belongs to the document.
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
            // The comparison is exact and minds the case: "key-type=a" matches neither "A" nor
            // "B", leaves the value untouched and fails. By then the loop has gathered both words
            // in `known`, for the error to list.
            if (name == entry->value) {
                value = named;
                return true;
            }
            known << name;
        }
        at(*entry, ProfileFaultKind::NotAChoice);
        m_error.value = entry->value;
        m_error.choices = known;
        return false;
    }

    // Takes plain decimal digits within low and high, both included, and leaves the value alone
    // when the key is missing or wrong. The low limit must not be negative, because -1 stands for
    // text that is not a number and has to fall below it.
    bool number(const QString& group, const QString& key, int low, int high, int& value, ProfileNumber what)
    {
        const IniEntry* entry = find(group, key);
        if (!entry)
            return true;
        // Nine digits at most give 999999999, which fits a 32-bit int, so toInt() cannot overflow.
        // An empty value, "-5" and "1 0" become -1 and are reported as out of range; "007" is
        // taken as 7.
        bool digitsOnly = !entry->value.isEmpty() && entry->value.size() <= 9;
        for (const QChar c : entry->value)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int n = digitsOnly ? entry->value.toInt() : -1;
        if (n < low || n > high) {
            at(*entry, ProfileFaultKind::OutOfRange);
            m_error.value = entry->value;
            m_error.number = what;
            m_error.low = low;
            m_error.high = high;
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
            at(*entry, ProfileFaultKind::NotHexDigits);
            m_error.digits = digits;
            m_error.secretRejection = rejection;
            return false;
        }
        // Stored in upper case, so "a1b2" and "A1B2" give the same secret. `given` is set only
        // here, after the check, and later keeps fillStartSecrets() from replacing the value; a
        // missing key leaves both as they were.
        value = entry->value.toUpper();
        given = true;
        return true;
    }

    // Refuses a key by its mere presence when the setting it depends on is not chosen, whatever
    // its value is. The condition is the text of the entry that would allow it, such as
    // "pulse=custom".
    bool onlyWith(const QString& group, const QString& key, bool applies, const QString& condition)
    {
        const IniEntry* entry = find(group, key);
        if (entry && !applies) {
            at(*entry, ProfileFaultKind::OnlyWith);
            m_error.condition = condition;
            return false;
        }
        return true;
    }

    // Fails on the entry of group and key; the caller adds the facts of the kind.
    ProfileError& fail(const QString& group, const QString& key, ProfileFaultKind kind)
    {
        at(*find(group, key), kind);
        return m_error;
    }

    const ProfileError& error() const { return m_error; }

private:
    // A linear search through the few known groups; the pointer it gives leads into the static
    // list of knownKeys() and stays valid.
    static const GroupKeys* findGroup(const QString& name)
    {
        for (const GroupKeys& known : knownKeys()) {
            if (known.group == name)
                return &known;
        }
        return nullptr;
    }

    // Sets the facts common to the errors about an entry. The value is left out on purpose of
    // safety for secrets: choice() and number() add it themselves, and secret() does not.
    void at(const IniEntry& entry, ProfileFaultKind kind)
    {
        m_error.kind = kind;
        m_error.line = entry.line;
        m_error.group = entry.group;
        m_error.key = entry.key;
    }

    const IniDocument& m_document;
    FileKind m_kind;
    // Entries by "group/key", pointing into m_document; filled by checkStructure() alone.
    QHash<QString, const IniEntry*> m_seen;
    ProfileError m_error;
};

// What the block's keys and the card key need.
QString blockSource()
{
    return entryText(ProfileKey::Source, nameOf(sourceNames(), DataSource::Block));
}

// Serves both the secrets group within a profile and a file of secrets alone. A key that is
// missing keeps what the profile already has, so a secrets file with only a password leaves a card
// key read from the profile in place.
bool readSecrets(Interpreter& in, Profile& p)
{
    CardConfiguration& c = p.configuration;
    return in.secret(keyName(ProfileKey::CardKey), CardKeyDigits, ConfigRejection::CardKey, c.cardKey,
                     p.cardKeyGiven) &&
           in.secret(keyName(ProfileKey::Password), ConfigPasswordDigits, ConfigRejection::Password,
                     c.password, p.configPasswordGiven);
}

bool readName(Interpreter& in, Profile& p)
{
    // An empty name is no name: the file's own name stands, as when the key is missing.
    const IniEntry* name = in.find(ProfileGroup, keyName(ProfileKey::Name));
    if (!name || name->value.isEmpty())
        return true;
    // The name goes into records and outputs that people and spreadsheets read.
    const auto control = [](QChar c) {
        return c.category() == QChar::Other_Control;
    };
    if (std::any_of(name->value.begin(), name->value.end(), control)) {
        in.fail(ProfileGroup, keyName(ProfileKey::Name), ProfileFaultKind::ControlCharacter);
        return false;
    }
    p.name = name->value;
    return true;
}

bool readOutput(Interpreter& in, CardConfiguration& c)
{
    const QString customPulse = entryText(ProfileKey::Pulse, nameOf(pulseNames(), PulseChoice::Custom));
    if (!in.choice(OutputGroup, keyName(ProfileKey::Format), formatNames(), c.format) ||
        !in.choice(OutputGroup, keyName(ProfileKey::ByteOrder), byteOrderNames(), c.byteOrder) ||
        !in.choice(OutputGroup, keyName(ProfileKey::Pulse), pulseNames(), c.pulse))
        return false;
    const bool custom = c.pulse == PulseChoice::Custom;
    // Whether the keys may be there at all is asked before their range: "pulse-width=0" with
    // "pulse=default" is reported as OnlyWith, and as OutOfRange only with "pulse=custom". The
    // pulse choice must have been read by then, as `custom` comes from it.
    return in.onlyWith(OutputGroup, keyName(ProfileKey::PulseWidth), custom, customPulse) &&
           in.onlyWith(OutputGroup, keyName(ProfileKey::PulseInterval), custom, customPulse) &&
           in.number(OutputGroup, keyName(ProfileKey::PulseWidth), 1, MaxPulseUnits, c.pulseWidth,
                     ProfileNumber::Width) &&
           in.number(OutputGroup, keyName(ProfileKey::PulseInterval), 1, MaxPulseUnits, c.pulseInterval,
                     ProfileNumber::Interval);
}

// The sector must be on the card, and the block in the sector.
bool readBlockPlace(Interpreter& in, CardConfiguration& c)
{
    // The range is checked in two steps to give two different errors. A sector that not even the
    // largest card has is OutOfRange; one that only the chosen card lacks is SectorNotOnCard. With
    // a chosen card that ends at sector 15 and a larger one that goes on, sector 16 passes here
    // and fails below with given 16 and high 15.
    if (!in.number(DataGroup, keyName(ProfileKey::Sector), 0, largestCard().lastSector(), c.sector,
                   ProfileNumber::Sector))
        return false;
    const int lastSector = c.card->lastSector();
    if (c.sector > lastSector) {
        ProfileError& error =
            in.fail(DataGroup, keyName(ProfileKey::Sector), ProfileFaultKind::SectorNotOnCard);
        error.given = c.sector;
        error.card = c.card->nameText();
        error.high = lastSector;
        return false;
    }
    // The limit depends on the sector just accepted, since sectors may differ in their number of
    // blocks; the block can therefore not be checked before the sector. Blocks count from 0, so a
    // sector of 4 blocks ends at block 3.
    const int lastBlock = blocksInSector(c.sector) - 1;
    if (!in.number(DataGroup, keyName(ProfileKey::Block), 0, blocksInSector(largestCard().lastSector()) - 1,
                   c.block, ProfileNumber::Block))
        return false;
    if (c.block > lastBlock) {
        ProfileError& error =
            in.fail(DataGroup, keyName(ProfileKey::Block), ProfileFaultKind::BlockNotInSector);
        error.given = c.block;
        error.sector = c.sector;
        error.high = lastBlock;
        return false;
    }
    return true;
}

// Source and card come first: the source decides whether the block's keys may appear, and
// readBlockPlace() needs the card. With the serial number as source those keys have been refused
// by the time the later checks run, so these find no entries and the defaults stay.
bool readData(Interpreter& in, CardConfiguration& c)
{
    if (!in.choice(DataGroup, keyName(ProfileKey::Source), sourceNames(), c.source) ||
        !in.choice(DataGroup, keyName(ProfileKey::Card), cardNames(), c.card))
        return false;
    const bool block = c.source == DataSource::Block;
    for (const ProfileKey key : {ProfileKey::Sector, ProfileKey::Block, ProfileKey::KeyType,
                                 ProfileKey::FirstByte, ProfileKey::LastByte}) {
        if (!in.onlyWith(DataGroup, keyName(key), block, blockSource()))
            return false;
    }
    return readBlockPlace(in, c) &&
           in.choice(DataGroup, keyName(ProfileKey::KeyType), keyTypeNames(), c.keyType) &&
           in.number(DataGroup, keyName(ProfileKey::FirstByte), 0, BlockBytes - 1, c.firstByte,
                     ProfileNumber::ByteOffset) &&
           in.number(DataGroup, keyName(ProfileKey::LastByte), 0, BlockBytes - 1, c.lastByte,
                     ProfileNumber::ByteOffset);
}

bool readProtection(Interpreter& in, CardConfiguration& c)
{
    return in.choice(ProtectionGroup, keyName(ProfileKey::Lock), booleanNames(), c.locked) &&
           in.choice(ProtectionGroup, keyName(ProfileKey::PasswordEnabled), booleanNames(),
                     c.passwordEnabled);
}

// The order matters twice: the card key's condition needs the source that readData() sets, and the
// && chain stops at the first failure, so the error is the one of the earliest check that failed.
// A card key in the profile itself needs "source=block", which is not asked of one in a separate
// secrets file.
bool readProfileGroups(Interpreter& in, Profile& p)
{
    CardConfiguration& c = p.configuration;
    return readName(in, p) && readOutput(in, c) && readData(in, c) && readProtection(in, c) &&
           in.onlyWith(SecretsGroup, keyName(ProfileKey::CardKey), c.source == DataSource::Block,
                       blockSource()) &&
           readSecrets(in, p);
}

// The window's defaults, with no secrets: the caller's start values fill those.
Profile defaultProfile(const QString& path)
{
    Profile profile;
    // Only the last suffix is dropped: "door.v2.ini" gives "door.v2". readName() replaces this
    // when the file has a name of its own.
    profile.name = QFileInfo(path).completeBaseName();
    return profile;
}

// The profile comes in by value, so a failure halfway leaves the caller's copy unchanged. The
// status is null when the bytes do not come from a file, as in writeProfile(); the path then
// serves the errors only.
Result<Profile, ProfileError> interpret(const QString& path, const QByteArray& bytes, FileKind kind,
                                        Profile profile, const FileStatus* status)
{
    const IniDocument document = parseIni(bytes);
    if (!document.ok()) {
        ProfileError error;
        error.kind = ProfileFaultKind::NotIni;
        error.file = path;
        error.ini = document.error->fault;
        error.line = document.error->line;
        return failure(error);
    }
    // The check of the file itself applies when it is a secrets file or a profile with a secrets
    // group; a profile without one is read whatever its status. It runs before the entries are
    // interpreted, so its fault comes ahead of any about a key or value.
    if (status && (kind == FileKind::Secrets || document.hasGroup(SecretsGroup))) {
        if (Result<void, ProfileError> checked = checkSecretsFile(path, *status); !checked.ok())
            return failure(checked.fault());
    }
    Interpreter in(path, document, kind);
    if (!in.checkStructure())
        return failure(in.error());
    const bool read = kind == FileKind::Profile ? readProfileGroups(in, profile) : readSecrets(in, profile);
    if (!read)
        return failure(in.error());
    return profile;
}

Result<Profile, ProfileError> readFile(const QString& path, FileKind kind, const Profile& profile)
{
    const Result<SmallFile, ProfileError> file = readSmallFile(path, MaxProfileFileSize);
    if (!file.ok())
        return failure(file.fault());
    return interpret(path, file->bytes, kind, profile, &file->status);
}

} // namespace

// To be called after reading: a secret found in the profile or the secrets file wins, and only the
// ones not given take the start values. The flags stay false, so a later call may replace the
// filled values again.
void Profile::fillStartSecrets(const QString& cardKey, const QString& configPassword)
{
    if (!cardKeyGiven)
        configuration.cardKey = cardKey;
    if (!configPasswordGiven)
        configuration.password = configPassword;
}

// The secrets file is read second and onto the profile's result, so its card key and password
// replace any in the profile. A failure in either file gives no profile at all, even when the
// other one was fine.
Result<Profile, ProfileError> readProfile(const QString& path, const QString& secretsPath)
{
    Result<Profile, ProfileError> result = readFile(path, FileKind::Profile, defaultProfile(path));
    if (!result.ok() || secretsPath.isEmpty())
        return result;
    // One secrets file may serve several profiles: a card key there is simply unused in Mode0.
    return readFile(secretsPath, FileKind::Secrets, result.value());
}

// Writes a key only where the reader accepts it: pulse width and interval with a custom pulse, the
// block's keys and the card key with a block source. Otherwise onlyWith() would refuse the text.
// The format and card pointers must not be null.
QByteArray profileText(const Profile& profile, bool withSecrets)
{
    const CardConfiguration& c = profile.configuration;
    const bool block = c.source == DataSource::Block;
    QStringList lines;
    auto add = [&lines](ProfileKey key, const QString& value) {
        lines << entryText(key, value);
    };
    // Without a name, reading takes the file's base name.
    if (!profile.name.isEmpty()) {
        lines << groupLine(ProfileGroup);
        add(ProfileKey::Name, quotedIniValue(profile.name));
        lines << QString();
    }
    lines << groupLine(OutputGroup);
    add(ProfileKey::Format, c.format->nameText());
    add(ProfileKey::ByteOrder, byteOrderName(c.byteOrder));
    add(ProfileKey::Pulse, nameOf(pulseNames(), c.pulse));
    if (c.pulse == PulseChoice::Custom) {
        add(ProfileKey::PulseWidth, QString::number(c.pulseWidth));
        add(ProfileKey::PulseInterval, QString::number(c.pulseInterval));
    }

    lines << QString() << groupLine(DataGroup);
    add(ProfileKey::Source, nameOf(sourceNames(), c.source));
    add(ProfileKey::Card, c.card->nameText());
    if (block) {
        add(ProfileKey::Sector, QString::number(c.sector));
        add(ProfileKey::Block, QString::number(c.block));
        add(ProfileKey::KeyType, nameOf(keyTypeNames(), c.keyType));
        add(ProfileKey::FirstByte, QString::number(c.firstByte));
        add(ProfileKey::LastByte, QString::number(c.lastByte));
    }

    lines << QString() << groupLine(ProtectionGroup);
    add(ProfileKey::Lock, nameOf(booleanNames(), c.locked));
    add(ProfileKey::PasswordEnabled, nameOf(booleanNames(), c.passwordEnabled));

    if (withSecrets) {
        lines << QString() << groupLine(SecretsGroup);
        if (block)
            add(ProfileKey::CardKey, c.cardKey);
        // Written as it is, without a check here; a password of the wrong length or with other
        // than hex digits is caught when writeProfile() reads the text back.
        add(ProfileKey::Password, c.password);
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Nothing reaches the disk unless the whole text passes the reader. A sector beyond the card, for
// example, is returned as SectorNotOnCard with its line in the text that would have been written,
// and a file already at the path stays as it was.
Result<void, ProfileError> writeProfile(const QString& path, const Profile& profile, bool withSecrets)
{
    const QByteArray text = profileText(profile, withSecrets);
    // What cannot be read back is not written: the error names the key as reading would.
    const Result<Profile, ProfileError> check =
        interpret(path, text, FileKind::Profile, defaultProfile(path), nullptr);
    if (!check.ok())
        return failure(check.fault());
    return writeFileAtomically(path, text, withSecrets);
}

} // namespace Vorquell
