// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configframe.h"
#include "protocol/configrecord.h"

#include <QTest>

using namespace Vorquell;

class TestConfigFrame : public QObject
{
    Q_OBJECT

private slots:
    void knownFrames_data();
    void knownFrames();
    void recordIsMaskedAsTheFrameIs();
    void maskedFrameHidesTheChecksumToo();
};

void TestConfigFrame::knownFrames_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("hex");
    QTest::newRow("defaults") << QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200")
                              << "AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03";
    // Record bytes XOR to 0x9F, so the checksum is zero and keeps its two digits.
    QByteArray zeroSum(21, '\0');
    zeroSum[0] = static_cast<char>(0x9F);
    QTest::newRow("checksum zero") << zeroSum << "AA20159F" + QString(40, '0') + "0003";
    // Frame start and end values inside the record are sent as they are.
    QByteArray unescaped(21, '\0');
    unescaped[15] = static_cast<char>(0xAA);
    unescaped[16] = 0x03;
    QTest::newRow("no escaping") << unescaped
                                 << "AA2015" + QString(30, '0') + "AA03" + QString(8, '0') + "3603";
}

void TestConfigFrame::knownFrames()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, hex);
    const ConfigFrame frame = BuildConfigFrame(record);
    QCOMPARE(frame.hex, hex);
    QCOMPARE(frame.hex.size(), 52);
    QCOMPARE(frame.bytes, QByteArray::fromHex(hex.toLatin1()));
    QCOMPARE(frame.bytes.size(), Protocol::ConfigFrameSize);
    QCOMPARE(static_cast<quint8>(frame.bytes.at(18)), static_cast<quint8>(record.at(15)));
}

void TestConfigFrame::recordIsMaskedAsTheFrameIs()
{
    const QByteArray record = QByteArray::fromHex("FE04051501A1B2C3D4E5F6620128085A1357246801");
    const QString masked = Vorquell::maskedRecordText(record);
    QCOMPARE(masked, QStringLiteral("FE04051501************620128085A********01"));
    QCOMPARE(masked, maskedFrameText(BuildConfigFrame(record).hex).mid(6, 42));
}

void TestConfigFrame::maskedFrameHidesTheChecksumToo()
{
    // The checksum XORed with the bytes shown would give the XOR of the ten secret bytes.
    const ConfigFrame frame =
        BuildConfigFrame(QByteArray::fromHex("FE04051501A1B2C3D4E5F6620128085A1357246801"));
    QCOMPARE(maskedFrameText(frame.hex),
             QStringLiteral("AA2015FE04051501************620128085A********01**03"));
    // Only the text is masked: the frame's bytes are the ones sent.
    QCOMPARE(frame.bytes, QByteArray::fromHex("AA2015FE04051501A1B2C3D4E5F6620128085A13572468017303"));
}

QTEST_GUILESS_MAIN(TestConfigFrame)
#include "tst_configframe.moc"
