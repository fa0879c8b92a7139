// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/filewords.h"
#include "tools/words/issuancewords.h"

#include <QTest>

using namespace Vorquell;

// Checks the wording of file errors: which text is shown when a reader supplies words of its own,
// and what is said when an issuance record can't keep rows. Small builders make the errors by
// hand, so no file is opened and the system's messages are fixed strings. Each data function pairs
// a fault with its complete expected sentence, and the test of the same name compares the whole
// text, so a changed comma fails too. The metatype declarations let both error types travel as
// test data columns.
Q_DECLARE_METATYPE(Vorquell::FileError)
Q_DECLARE_METATYPE(Vorquell::IssuanceRecordFault)

namespace {

// A fault as the system gave it, with its words.
FileError failed(FileFault fault, const char* said)
{
    // The message is passed in rather than taken from errno, so the expected texts don't depend on
    // the platform or its language.
    return {fault, SystemError(QString::fromUtf8(said))};
}

// Kinds whose text needs no system message, such as ForeignHeader or NotOpen, leave `file` at its
// default.
IssuanceRecordFault recordFault(IssuanceRecordFaultKind kind, FileError file = {})
{
    IssuanceRecordFault fault;
    fault.kind = kind;
    fault.file = file;
    return fault;
}

} // namespace

class TestFileWords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the _data slot first to fill the table, then the slot without the suffix once
    // for each row, so the two names must stay in step.
    void fileFaultTakesTheReadersWordsElseTheSystems_data();
    void fileFaultTakesTheReadersWordsElseTheSystems();
    void issuanceRecordFaultSaysWhyNoRowIsKept_data();
    void issuanceRecordFaultSaysWhyNoRowIsKept();
    void foreignRecordLookedAtNeedsNoAdvice();
};

void TestFileWords::fileFaultTakesTheReadersWordsElseTheSystems_data()
{
    QTest::addColumn<FileError>("error");
    QTest::addColumn<bool>("ownWords");
    QTest::addColumn<QString>("text");

    QTest::newRow("link") << failed(FileFault::SymbolicLink, "Too many levels of symbolic links") << true
                          << "link words";
    QTest::newRow("folder") << failed(FileFault::Directory, "Is a directory") << true << "folder words";
    // There is no system message here, so the reader's words are the whole answer.
    QTest::newRow("FIFO") << FileError{FileFault::NotRegular, {}} << true << "FIFO words";
    QTest::newRow("too large") << FileError{FileFault::TooLarge, {}} << true << "size words";
    QTest::newRow("kernel file") << FileError{FileFault::KernelFile, {}} << true << "kernel words";
    // With neither reader's words nor a system error to fall back on, fileErrorText must supply a
    // sentence itself.
    QTest::newRow("kernel file, no words of the reader's: never the text of no error")
        << FileError{FileFault::KernelFile, {}} << false
        << "not a regular file (a file of the kernel's /proc or /sys), left unread";
    // The same fault as the "folder" row above: without the reader's words, the text falls back to
    // what the system said.
    QTest::newRow("folder, no words of the reader's")
        << failed(FileFault::Directory, "Is a directory") << false << "Is a directory";
    QTest::newRow("link, no words of the reader's")
        << failed(FileFault::SymbolicLink, "Too many levels of symbolic links") << false
        << "Too many levels of symbolic links";
    // Words are supplied here and still not used: none of the five covers a taken name, so the
    // system's message passes through. The next row shows the same for a general system error.
    QTest::newRow("name taken: the system's")
        << failed(FileFault::Exists, "File exists") << true << "File exists";
    QTest::newRow("the system's") << failed(FileFault::System, "No such file or directory") << true
                                  << "No such file or directory";
}

void TestFileWords::fileFaultTakesTheReadersWordsElseTheSystems()
{
    QFETCH(FileError, error);
    QFETCH(bool, ownWords);
    QFETCH(QString, text);
    // Left as constructed when ownWords is false, which stands for a reader that supplies no
    // words.
    FileFaultWords words;
    // The words are set by position: link, folder, FIFO, size, kernel. Each text is different, so
    // a swapped pair shows up as a failed row.
    if (ownWords)
        words = {QStringLiteral("link words"), QStringLiteral("folder words"), QStringLiteral("FIFO words"),
                 QStringLiteral("size words"), QStringLiteral("kernel words")};
    QCOMPARE(fileErrorText(error, words), text);
}

void TestFileWords::issuanceRecordFaultSaysWhyNoRowIsKept_data()
{
    using Kind = IssuanceRecordFaultKind;
    QTest::addColumn<IssuanceRecordFault>("fault");
    QTest::addColumn<QString>("text");

    QTest::newRow("link") << recordFault(Kind::File,
                                         failed(FileFault::SymbolicLink, "Too many levels of symbolic links"))
                          << "is a symbolic link; give the file itself";
    QTest::newRow("folder") << recordFault(Kind::File, failed(FileFault::Directory, "Is a directory"))
                            << "is a directory; give a file";
    // The system's message is dropped here in favour of the record's own words, whereas
    // "Permission denied" below is passed on unchanged.
    QTest::newRow("FIFO") << recordFault(Kind::File,
                                         failed(FileFault::NotRegular, "No such device or address"))
                          << "not a regular file";
    QTest::newRow("denied") << recordFault(Kind::File, failed(FileFault::System, "Permission denied"))
                            << "Permission denied";
    QTest::newRow("kernel file") << recordFault(Kind::KernelFile)
                                 << "is in /proc or /sys, not a file that keeps rows";
    QTest::newRow("another table") << recordFault(Kind::ForeignHeader)
                                   << "its first line is not the issuance record's header; give a new file "
                                      "or a record this program wrote";
    // The system's reason is kept and given a prefix that tells which step failed; the disk-full
    // row below adds its warning after the reason instead.
    QTest::newRow("lock refused") << recordFault(Kind::NotLocked,
                                                 failed(FileFault::System, "No locks available"))
                                  << "cannot lock: No locks available";
    QTest::newRow("not open") << recordFault(Kind::NotOpen) << "not open";
    QTest::newRow("disk full, part of the row left")
        << recordFault(Kind::PartialRow, failed(FileFault::System, "No space left on device"))
        << "No space left on device; a partial row may remain";
}

void TestFileWords::issuanceRecordFaultSaysWhyNoRowIsKept()
{
    QFETCH(IssuanceRecordFault, fault);
    QFETCH(QString, text);
    QCOMPARE(issuanceRecordFaultText(fault), text);
}

void TestFileWords::foreignRecordLookedAtNeedsNoAdvice()
{
    // The record text for this fault goes on after a semicolon with advice to give another file;
    // the status text stops before it.
    QCOMPARE(issuanceStatusFaultText(recordFault(IssuanceRecordFaultKind::ForeignHeader)),
             QStringLiteral("its first line is not the issuance record's header"));
    // A fault of another kind must read the same from both functions. They are compared with each
    // other, while the literal for a folder is held by the "folder" row above.
    const IssuanceRecordFault folder =
        recordFault(IssuanceRecordFaultKind::File, failed(FileFault::Directory, "Is a directory"));
    QCOMPARE(issuanceStatusFaultText(folder), issuanceRecordFaultText(folder));
}

QTEST_GUILESS_MAIN(TestFileWords)
#include "tst_filewords.moc"
