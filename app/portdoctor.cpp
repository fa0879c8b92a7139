// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/portdoctor.h"

#include "link/portdiagnosis.h"
#include "tools/words/portlisting.h"
#include "tools/words/portwords.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>

namespace Vorquell {

namespace {

// Words the results of a port survey for two places: the tooltips of a port list and the table of
// the diagnosis dialog. The anonymous-namespace functions each word one part of an entry, and both
// places draw on them. The dialog holds two lists of the same length and order, the surveyed ports
// and one reason per port. refresh() replaces both and then fills the table, and tableText() reads
// the same two lists, so copied text reflects the last refresh and not a new survey.
QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Number 3 reads "COM3"; zero or less means the port has no COM number. The free functions here
// name the dialog's class as translation context, so their strings share one context with its tr()
// calls.
QString portName(const PortListingEntry& port)
{
    return port.number > 0
               ? QStringLiteral("COM%1").arg(port.number)
               : QCoreApplication::translate("Vorquell::PortDoctorDialog", "不编号（内核控制台）");
}

QString deviceText(const PortListingEntry& port)
{
    if (port.device.isEmpty())
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "无设备");
    QString text = port.device;
    // The entry is shown only where it differs from the device, as "entry -> device"; otherwise
    // the same path would appear twice.
    if (!port.entry.isEmpty() && port.entry != port.device)
        text = port.entry + QStringLiteral(" -> ") + port.device;
    // Applied to the finished text, so the remark follows the arrow form as well as the plain
    // path.
    if (!port.node.exists)
        text = QCoreApplication::translate("Vorquell::PortDoctorDialog", "%1（不存在）").arg(text);
    return text;
}

QString productText(const PortListingEntry& port)
{
    // With one part empty the join leaves a space at an end, and with both empty only a space.
    // Trimming makes the latter truly empty, which orDash() and portToolTip() test for.
    return QStringList{port.adapter.usbId, port.adapter.product}.join(QLatin1Char(' ')).trimmed();
}

// The kind of a file that is no serial port, in the window's language; --list-ports keeps its own.
QString nodeKindText(NodeKind kind)
{
    switch (kind) {
    case NodeKind::None:
        return {};
    case NodeKind::CharacterDevice:
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "字符设备");
    case NodeKind::Directory:
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "目录");
    case NodeKind::RegularFile:
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "普通文件");
    case NodeKind::BlockDevice:
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "块设备");
    case NodeKind::NamedPipe:
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "命名管道");
    case NodeKind::Socket:
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "套接字");
    case NodeKind::Other:
        // Leaves the switch for the general wording below it.
        break;
    }
    return QCoreApplication::translate("Vorquell::PortDoctorDialog", "其他文件");
}

QString accessText(const PortListingEntry& port)
{
    if (!port.node.exists)
        return QStringLiteral("-");
    if (!port.node.terminal)
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "否（%1，不是串口）")
            .arg(nodeKindText(port.node.kind));
    if (port.node.console)
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "否（控制台终端，不是串口）");
    if (port.exclusion == PortExclusion::KernelConsole)
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "否（内核控制台在用）");
    return port.node.accessible ? QCoreApplication::translate("Vorquell::PortDoctorDialog", "是")
                                : QCoreApplication::translate("Vorquell::PortDoctorDialog", "否");
}

QString heldByText(const PortListingEntry& port)
{
    QStringList names;
    if (!port.heldByKnown && !systemNamesPortHolders())
        names.append(
            QCoreApplication::translate("Vorquell::PortDoctorDialog", "未知（Windows 不告知谁占用端口）"));
    else if (!port.heldByKnown)
        names.append(
            QCoreApplication::translate("Vorquell::PortDoctorDialog", "未知（看不到其他用户的进程）"));
    for (const ProcessInfo& p : port.heldBy)
        names.append(QStringLiteral("%1(%2)").arg(orDash(p.name)).arg(p.pid));
    // Not a holder: a file its program, now ended, left behind.
    if (port.staleLock)
        names.append(
            QCoreApplication::translate("Vorquell::PortDoctorDialog", "残留锁文件 %1（%2(%3) 已结束）")
                .arg(port.staleLock->file, orDash(port.staleLock->program))
                .arg(port.staleLock->process.pid));
    return orDash(names.join(QLatin1Char(',')));
}

// Runs the survey each time the list's popup opens; the popup is made on first use, so the
// watch on it begins only then.
class PortToolTips : public QObject
{
public:
    // Being a child of the list, the object is deleted with it and needs no other owner.
    PortToolTips(QComboBox* list, PortSurvey survey)
        : QObject(list), m_list(list), m_survey(std::move(survey))
    {
        list->installEventFilter(this);
        // Finds a popup that exists already; one made later is reported by the filter above as
        // ChildAdded.
        for (QObject* child : list->children())
            watchPopup(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list && event->type() == QEvent::ChildAdded) {
            watchPopup(static_cast<QChildEvent*>(event)->child());
        } else if (watched != m_list && event->type() == QEvent::Show) {
            // A filter sees the event before the popup does, so the tooltips are set before the
            // popup handles its own Show.
            refresh();
        }
        // Events are only observed; returning true would keep them from the list and its popup.
        return false;
    }

private:
    // The popup is told by its window type: when it is added, its own class is not built yet.
    void watchPopup(QObject* child)
    {
        if (auto* popup = qobject_cast<QWidget*>(child); popup && popup->windowType() == Qt::Popup)
            popup->installEventFilter(this);
    }

    void refresh()
    {
        for (const PortListingEntry& port : m_survey()) {
            // The index in the list is the COM number. With 17 entries, numbers 1 to 16 are set;
            // entry 0 is left alone, and so are ports without a number or beyond the end.
            if (port.number > 0 && port.number < m_list->count())
                m_list->setItemData(port.number, portToolTip(port), Qt::ToolTipRole);
        }
    }

    QComboBox* m_list;
    PortSurvey m_survey;
};

} // namespace

QString portToolTip(const PortListingEntry& port)
{
    if (port.device.isEmpty())
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "无设备");
    if (!port.node.exists)
        return QCoreApplication::translate("Vorquell::PortDoctorDialog", "无设备：%1 不存在")
            .arg(port.device);
    // One line per fact. The path is there in any case; the by-id name and the product are left
    // out when empty.
    QStringList lines{port.device};
    if (!port.adapter.byId.isEmpty())
        lines.append(port.adapter.byId);
    if (const QString product = productText(port); !product.isEmpty())
        lines.append(QStringLiteral("USB ") + product);
    return lines.join(QLatin1Char('\n'));
}

void keepPortToolTips(QComboBox* list, PortSurvey survey)
{
    // Not a leak: the constructor makes the list its parent.
    new PortToolTips(list, std::move(survey));
}

PortDoctorDialog::PortDoctorDialog(PortSurvey survey, ProgramFolders folders, QWidget* parent)
    : QDialog(parent), m_survey(std::move(survey)), m_folders(std::move(folders))
{
    setObjectName(QStringLiteral("portDoctorDialog"));
    if (parent)
        setFont(parent->font()); // a window does not take its parent's font
    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("portTable"));
    table->setColumnCount(7);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The arrow keys move between cells; Tab goes on to Refresh, Copy and Close.
    table->setTabKeyNavigation(false);
    // The reason, the longest cell, wraps in the last column; the rows grow to hold it.
    table->setWordWrap(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int column = 0; column + 1 < table->columnCount(); ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    refreshButton = new QPushButton(this);
    copyButton = new QPushButton(this);
    closeButton = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refreshButton);
    buttons->addWidget(copyButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);
    connect(refreshButton, &QPushButton::clicked, this, &PortDoctorDialog::refresh);
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(tableText()); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // At twice the scale the table's width would run off the screen; it scrolls instead.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize frame(16, 48); // room for a window manager's border and title
    resize(QSize(1150, 520).boundedTo(screen->availableGeometry().size() - frame));
    retranslateUi();
    refresh();
}

void PortDoctorDialog::refresh()
{
    m_ports = m_survey();
    m_reasons.clear();
    for (const PortListingEntry& port : m_ports) {
        // No remedy of access or holders makes a console the writer's line: that comes first.
        if (port.node.console) {
            m_reasons.append(tr("%1 是系统的控制台终端，不接写卡器：请选 USB-RS485 适配器的端口（如 "
                                "/dev/ttyUSB0）。")
                                 .arg(port.device));
        } else if (port.exclusion == PortExclusion::KernelConsole) {
            m_reasons.append(
                tr("内核把它的消息写到 %1，写卡器不能接在这里：请把写卡器接到另一个串口。").arg(port.device));
        } else {
            const std::optional<PortDiagnosis> d = diagnoseListedPort(port, m_folders);
            m_reasons.append(d ? portDiagnosisText(*d) : QString());
        }
    }
    fillTable();
}

QString PortDoctorDialog::tableText() const
{
    QString text;
    QTextStream out(&text);
    writePortListing(out, m_ports, false);
    // Adds a line such as "COM3: reason" only for ports that have one.
    for (int i = 0; i < m_ports.size(); ++i) {
        if (!m_reasons.at(i).isEmpty())
            out << '\n' << portName(m_ports.at(i)) << ": " << m_reasons.at(i);
    }
    out << '\n';
    out.flush();
    return text;
}

void PortDoctorDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // Cells and reasons are stored as finished text in the old language, so new headers alone
        // would not do. This surveys the ports again too.
        refresh();
    }
    QDialog::changeEvent(event);
}

void PortDoctorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt centres a dialog over its window, guessing the frame: the frame known, it stays on the screen.
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const int left = std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width());
    const int top = std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height());
    if (frame.topLeft() != QPoint(left, top) && frame.width() <= available.width() &&
        frame.height() <= available.height())
        move(pos() + QPoint(left, top) - frame.topLeft());
}

void PortDoctorDialog::retranslateUi()
{
    setWindowTitle(tr("端口诊断"));
    table->setAccessibleName(tr("端口诊断"));
    refreshButton->setText(tr("刷新(&R)"));
    copyButton->setText(tr("复制为文本(&C)"));
    closeButton->setText(tr("关闭"));
    table->setHorizontalHeaderLabels(
        {tr("端口"), tr("设备"), tr("by-id 名称"), tr("产品"), tr("可用"), tr("占用者"), tr("原因")});
}

void PortDoctorDialog::fillTable()
{
    table->setRowCount(static_cast<int>(m_ports.size()));
    for (int row = 0; row < m_ports.size(); ++row) {
        const PortListingEntry& port = m_ports.at(row);
        const QStringList cells{
            portName(port),   deviceText(port), orDash(port.adapter.byId), orDash(productText(port)),
            accessText(port), heldByText(port), orDash(m_reasons.at(row))};
        for (int column = 0; column < cells.size(); ++column) {
            // The table takes ownership of the item and deletes the one it replaces, so refreshing
            // does not pile up items.
            auto* item = new QTableWidgetItem(cells.at(column));
            item->setToolTip(cells.at(column));
            table->setItem(row, column, item);
        }
    }
}

} // namespace Vorquell
