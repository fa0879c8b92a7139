// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls and the card configuration they stand for, both ways.
#include "mastercard/profile.h"
#include "tests/app/formfixture.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace Vorquell;

// Checks that a card configuration shown in the window reads back unchanged, and that raw
// positions of the radio groups give the expected format and card. Whole CardConfiguration values
// travel in the data rows, which is why the type is registered with the meta-object system here,
// outside any namespace. Each row gets a fresh window, set through a profile or by moving the
// groups directly, and then read with readCardConfiguration().
Q_DECLARE_METATYPE(Vorquell::CardConfiguration)

namespace {

CardConfiguration withSecrets(CardConfiguration c)
{
    c.cardKey = QStringLiteral("A1B2C3D4E5F6");
    c.password = QStringLiteral("13572468");
    return c;
}

Profile profileOf(const CardConfiguration& c)
{
    Profile profile;
    profile.configuration = c;
    profile.cardKeyGiven = true;
    profile.configPasswordGiven = true;
    return profile;
}

} // namespace

class TestFormConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void shownConfigurationReadsBack_data();
    void shownConfigurationReadsBack();
    void formatGroupsReadAsTheWindowAlwaysRead_data();
    void formatGroupsReadAsTheWindowAlwaysRead();
    void cardItemOutsideTheListIsTheFirstCard();
};

void TestFormConfiguration::shownConfigurationReadsBack_data()
{
    QTest::addColumn<CardConfiguration>("configuration");
    for (const OutputFormat& format : outputFormats()) {
        CardConfiguration c;
        // The row keeps this address after the function returns, so the loop has to bind a
        // reference to the table's own entry; the address of a loop copy would dangle by the time
        // the test body runs.
        c.format = &format;
        QTest::newRow(format.name) << withSecrets(c);
    }
    CardConfiguration block;
    block.card = &cardLayouts().back();
    block.source = DataSource::Block;
    // The lists start with sectors 0 to 15 and blocks 0 to 3, so the window can only show 39 and
    // 15 if it has refilled them for this card first.
    block.sector = 39;
    block.block = 15;
    block.keyType = KeyType::B;
    block.firstByte = 15;
    block.lastByte = 2;
    block.byteOrder = ByteOrder::HighFirst;
    block.pulse = PulseChoice::Custom;
    block.pulseWidth = 255;
    block.pulseInterval = 1;
    block.locked = true;
    block.passwordEnabled = true;
    QTest::newRow("every value away from its start") << withSecrets(block);
}

void TestFormConfiguration::shownConfigurationReadsBack()
{
    QFETCH(CardConfiguration, configuration);
    FormFixture f;
    f.form->applyProfile(profileOf(configuration));
    QVERIFY(f.form->readCardConfiguration() == configuration);
    QVERIFY(f.boxes->confirmations.isEmpty()); // a lock shown is not asked about
}

// Each row sets both format groups, but only the one picked by outMode may decide: mode 0 with
// Wiegand item 2 gives wiegand42 although ABA stands at 3.
void TestFormConfiguration::formatGroupsReadAsTheWindowAlwaysRead_data()
{
    QTest::addColumn<int>("outMode");
    QTest::addColumn<int>("wiegandItem");
    QTest::addColumn<int>("abaItem");
    QTest::addColumn<QString>("format");
    QTest::newRow("Wiegand 42, whatever ABA shows") << 0 << 2 << 3 << "wiegand42";
    QTest::newRow("ABA 4H+2H->8D, whatever Wiegand shows") << 1 << 0 << 3 << "aba-4h2h8d";
    QTest::newRow("no output mode selected reads as ABA") << -1 << 2 << 1 << "aba-6h10d";
}

void TestFormConfiguration::formatGroupsReadAsTheWindowAlwaysRead()
{
    QFETCH(int, outMode);
    QFETCH(int, wiegandItem);
    QFETCH(int, abaItem);
    QFETCH(QString, format);
    FormFixture f;
    control<TRadioGroup>(f.form, "RadioGroup_outmode")->setItemIndex(outMode);
    control<TRadioGroup>(f.form, "RadioGroup_weigenNum")->setItemIndex(wiegandItem);
    control<TRadioGroup>(f.form, "RadioGroup_ABANum")->setItemIndex(abaItem);
    QCOMPARE(f.form->readCardConfiguration().format->nameText(), format);
}

void TestFormConfiguration::cardItemOutsideTheListIsTheFirstCard()
{
    FormFixture f;
    // Selects the second card first, so that S50 after -1 comes from the fallback and not from an
    // untouched start value.
    control<TRadioGroup>(f.form, "RadioGroup_cardnum")->setItemIndex(1);
    QCOMPARE(f.form->readCardConfiguration().card->nameText(), QStringLiteral("S70"));
    control<TRadioGroup>(f.form, "RadioGroup_cardnum")->setItemIndex(-1);
    QCOMPARE(f.form->readCardConfiguration().card->nameText(), QStringLiteral("S50"));
}

QTEST_MAIN(TestFormConfiguration)
#include "tst_formconfiguration.moc"
