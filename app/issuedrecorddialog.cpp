// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/issuedrecorddialog.h"

#include "app/filechooser.h"
#include "mastercard/issuancerecord.h"
#include "mastercard/usersettings.h"
#include "protocol/cardoutcome.h"
#include "tools/words/issuancewords.h"
#include "tools/words/outcomewords.h"
#include "tools/words/settingswords.h"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Vorquell {

// Keeps the chosen record file in the user settings and shows the state of that record in a
// dialog. The dialog holds no current path of its own: choosing a file or stopping goes out
// through the hooks, and refresh() then asks the path hook again and rereads the file's status. A
// refusal is kept as data, not as finished text, so that the note can be built again in another
// language. The hooks are called without a test, so all three must be set.
QString issuedRecordAtStart(const std::optional<QString>& option)
{
    // An option that is present wins even when its text is empty, so the kept choice is not looked
    // at.
    if (option)
        return *option;
    return userSetting(IssuedRecordSetting).value_or(QString());
}

QString storeIssuedRecord(const QString& path)
{
    // An empty path is written like any other, so stopping the record is remembered as well.
    const Result<void, SettingsFault> kept = writeUserSetting(IssuedRecordSetting, path);
    return kept.ok() ? QString() : settingsFaultText(kept.fault());
}

QString chooseIssuedRecordFile(QWidget* parent)
{
    FileChooser chooser(parent, IssuedRecordDialog::tr("选择发卡记录文件"),
                        IssuedRecordDialog::tr("发卡记录 (*.csv);;所有文件 (*)"));
    QFileDialog& dialog = chooser.dialog();
    // Save mode suits a name for a file that does not exist yet.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return chooser.choose();
}

IssuedRecordDialog::IssuedRecordDialog(Hooks hooks, QWidget* parent)
    : QDialog(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("issuedRecordDialog"));
    if (parent)
        setFont(parent->font()); // a window does not take its parent's font
    m_pathLabel = new QLabel(this);
    pathBox = new QLineEdit(this);
    pathBox->setReadOnly(true);
    m_rowsLabel = new QLabel(this);
    rowsText = new QLabel(this);
    m_lastCardLabel = new QLabel(this);
    lastCardText = new QLabel(this);
    noteText = new QLabel(this);
    noteText->hide();
    for (QLabel* text : {rowsText, lastCardText, noteText}) {
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Must follow the interaction flags: setting those gives a selectable label click focus
        // only, and Tab would then pass it by.
        text->setFocusPolicy(Qt::StrongFocus);
        text->setWordWrap(true);
    }
    m_pathLabel->setBuddy(pathBox);
    m_rowsLabel->setBuddy(rowsText);
    m_lastCardLabel->setBuddy(lastCardText);
    auto* grid = new QGridLayout;
    grid->addWidget(m_pathLabel, 0, 0);
    grid->addWidget(pathBox, 0, 1);
    grid->addWidget(m_rowsLabel, 1, 0);
    grid->addWidget(rowsText, 1, 1);
    grid->addWidget(m_lastCardLabel, 2, 0);
    grid->addWidget(lastCardText, 2, 1);
    grid->addWidget(noteText, 3, 0, 1, 2);
    chooseButton = new QPushButton(this);
    offButton = new QPushButton(this);
    closeButton = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chooseButton);
    buttons->addWidget(offButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(chooseButton, &QPushButton::clicked, this, &IssuedRecordDialog::chooseFile);
    // Stopping takes the same way as choosing; the empty path stands for no record.
    connect(offButton, &QPushButton::clicked, this, [this] { use(QString()); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 150);
    // Fills in the fixed texts only. The path, row count and last card stay blank until refresh()
    // is called.
    retranslateUi();
}

void IssuedRecordDialog::chooseFile()
{
    const QString path = m_hooks.chooseFile(this);
    // A cancelled choice has to end here, because use() would take the empty path as the order to
    // stop recording.
    if (!path.isEmpty())
        use(path);
}

void IssuedRecordDialog::use(const QString& path)
{
    const std::optional<IssuanceRecordFault> refused = m_hooks.use(path);
    // Dropped whatever the answer was, so a file that is taken, or a stop, also removes the note
    // about an earlier refusal.
    m_refusal.reset();
    if (refused)
        m_refusal = IssuanceFault{path, *refused};
    showRefusal();
    // Shows what the path hook now reports, not the path passed in, which may just have been
    // refused.
    refresh();
}

void IssuedRecordDialog::showRefusal()
{
    noteText->setVisible(m_refusal.has_value());
    if (!m_refusal) {
        noteText->clear();
        return;
    }
    noteText->setText(
        tr("未采用“%1”：%2。发卡记录保持原样。").arg(m_refusal->path, recordFaultText(m_refusal->reason)));
}

void IssuedRecordDialog::refresh()
{
    const QString path = m_hooks.path();
    offButton->setEnabled(!path.isEmpty());
    if (path.isEmpty()) {
        pathBox->clear();
        rowsText->setText(QStringLiteral("-"));
        lastCardText->setText(QStringLiteral("-"));
        return;
    }
    pathBox->setText(path);
    const Result<IssuanceRecordStatus, IssuanceRecordFault> read = readIssuanceRecordStatus(path);
    if (!read.ok()) {
        // The path stays in its box, so the operator can see which file could not be read.
        rowsText->setText(tr("无法读取：%1").arg(recordStatusFaultText(read.fault())));
        lastCardText->setText(QStringLiteral("-"));
        return;
    }
    const IssuanceRecordStatus& status = *read;
    // A file that does not exist yet is a successful read, shown as 0 rows and not as a fault.
    rowsText->setText(status.exists ? QString::number(status.rows) : tr("0（文件将在第一张卡时创建）"));
    lastCardText->setText(lastCardDescription(status));
}

QString IssuedRecordDialog::lastCardDescription(const IssuanceRecordStatus& status)
{
    const QStringList& last = status.lastRow;
    // card, outcome, result, time: see IssuanceEntry::fieldNames()
    if (last.size() < 4)
        return QStringLiteral("-");
    // Card numbers start again with each run, so the row and its time name the card.
    const QDateTime time = QDateTime::fromString(last.at(3), Qt::ISODateWithMs);
    // A valid time is shown in local time: 2024-05-01T08:30:00.000Z reads 2024-05-01 16:30:00 at
    // UTC+8. Text that does not parse is shown as it stands in the file.
    const QString timeText =
        time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : last.at(3);
    // With 12 rows and a last row whose card is 3, this names row 12 and the third card of its
    // run. All four values go into one arg() call, so a "%1" inside text from the file is not
    // taken for a place marker.
    return tr("第 %1 行，%2，%3（该次运行的第 %4 张）")
        .arg(QString::number(status.rows), outcomeWord(last.at(1)), timeText, last.at(0));
}

QString IssuedRecordDialog::outcomeWord(const QString& name)
{
    for (const CardOutcomeRow& row : cardOutcomes()) {
        if (row.nameText() == name)
            return outcomeLabel(row.outcome);
    }
    return name; // a word of a later version, shown as the file has it
}

void IssuedRecordDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The note and the status lines mix translated words with values, so they are rebuilt too,
        // which reads the record file again.
        retranslateUi();
        showRefusal();
        refresh();
    }
    QDialog::changeEvent(event);
}

void IssuedRecordDialog::retranslateUi()
{
    setWindowTitle(tr("发卡记录"));
    m_pathLabel->setText(tr("记录文件(&F)："));
    m_rowsLabel->setText(tr("已记录行数："));
    m_lastCardLabel->setText(tr("最后一张卡："));
    // Named by their labels for a screen reader, as the window's own boxes are.
    pathBox->setAccessibleName(tr("记录文件："));
    // Appears while the box is empty, as refresh() leaves it when no record is in use.
    pathBox->setPlaceholderText(tr("（不记录）"));
    rowsText->setAccessibleName(tr("已记录行数："));
    lastCardText->setAccessibleName(tr("最后一张卡："));
    chooseButton->setText(tr("选择文件(&C)…"));
    offButton->setText(tr("停止记录(&S)"));
    closeButton->setText(tr("关闭"));
}

} // namespace Vorquell
