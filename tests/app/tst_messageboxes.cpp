// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageboxes.h"
#include "app/windowlanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace Vorquell;

// Puts up the real modal boxes of ModalMessageBoxes and checks what the operator sees and what
// each way of answering gives back. A box holds its caller until it is answered, so every test
// calls whenModal first: that copies the box's contents into a SeenBox and then answers it from a
// timer. The comparisons run on the copy, after inform or confirm has returned. The window
// language outlasts a test, so cleanup puts it back.
Q_DECLARE_METATYPE(Vorquell::WindowLanguage)

namespace {

struct SeenBox
{
    QString caption;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Looks at the modal box once it is up, then lets `act` answer it.
void whenModal(SeenBox& seen, const std::function<void(QMessageBox*)>& act)
{
    // The timer fires in the event loop the box runs, after whenModal itself has returned. So
    // `seen` must outlive the box, while `act` is copied, as the caller's lambda may be gone by
    // then.
    QTimer::singleShot(0, [&seen, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [&seen, act] { whenModal(seen, act); });
            return;
        }
        // Everything is copied before `act` runs: answering ends the box.
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        act(box);
    });
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void informShowsOneOkButton_data();
    void informShowsOneOkButton();
    void confirmOffersYesAndNo_data();
    void confirmOffersYesAndNo();
};

void TestMessageBoxes::cleanup()
{
    // Runs after each row, failed ones too, so the English row leaves nothing to the tests after
    // it.
    applyWindowLanguage(WindowLanguage::Chinese);
}

void TestMessageBoxes::informShowsOneOkButton_data()
{
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<WindowLanguage>("language");
    QTest::addColumn<QString>("ok"); // the window's own word, whatever Qt's translation says
    QTest::newRow("information") << QMessageBox::Information << WindowLanguage::Chinese << "确定";
    QTest::newRow("error") << QMessageBox::Critical << WindowLanguage::Chinese << "确定";
    QTest::newRow("information, English") << QMessageBox::Information << WindowLanguage::English << "OK";
}

void TestMessageBoxes::informShowsOneOkButton()
{
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(WindowLanguage, language);
    QFETCH(QString, ok);
    applyWindowLanguage(language);
    ModalMessageBoxes boxes;
    SeenBox seen;
    whenModal(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    // The English row passes the same Chinese texts and expects them back unchanged: only the
    // button's word follows the window language.
    boxes.inform(nullptr, QString::fromUtf8("信息提示"), QString::fromUtf8("生成母卡执行成功"), icon,
                 QString::fromUtf8("原因和办法"));
    QCOMPARE(seen.caption, QString::fromUtf8("信息提示"));
    QCOMPARE(seen.text, QString::fromUtf8("生成母卡执行成功"));
    QCOMPARE(seen.informativeText, QString::fromUtf8("原因和办法"));
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, QStringList{ok});
}

void TestMessageBoxes::confirmOffersYesAndNo_data()
{
    QTest::addColumn<QString>("press"); // a button's text, or "Escape"
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << "&Yes" << true;
    QTest::newRow("No") << "&No" << false;
    QTest::newRow("closed with Escape") << "Escape" << false;
    // Yes locks a reader for good: Enter, the default button's key, must not give it.
    QTest::newRow("Enter") << "Enter" << false;
}

void TestMessageBoxes::confirmOffersYesAndNo()
{
    QFETCH(QString, press);
    QFETCH(bool, yes);
    ModalMessageBoxes boxes;
    SeenBox seen;
    whenModal(seen, [press](QMessageBox* box) {
        // Keys go to the box, not to a button, so Enter shows which button is the default one.
        if (press == "Escape" || press == "Enter") {
            QTest::keyClick(box, press == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* b : box->buttons()) {
            // Texts are compared with their mnemonic mark, so a row has to say "&Yes". A text that
            // fits no button would leave the box open and confirm waiting.
            if (b->text() == press)
                QTest::mouseClick(b, Qt::LeftButton);
        }
    });
    const MessageBoxes::Answer answer = boxes.confirm(nullptr, "Confirm", "question?");
    QCOMPARE(seen.caption, QString("Confirm"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QStringList({"&Yes", "&No"}));
    QCOMPARE(answer == MessageBoxes::Answer::Yes, yes);
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
