// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/readeroutputpreview.h"

#include "app/formatitems.h"
#include "protocol/cardnumberfigures.h"
#include "protocol/hexcodec.h"
#include "tools/words/configwords.h"
#include "tools/words/readerwords.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Vorquell {

namespace {

// Object names of the rows' labels, in the order of FigureRow: "<key>Name", "<key>Low", "<key>High".
const char* const RowKeys[] = {"number",   "data",   "dataBits", "parityBits", "frame",
                               "frameHex", "digits", "facility", "card"};

QLabel* figureLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Upper-casing first lets one range cover both cases. The ranges are ASCII, so a full-width digit
// such as "３" is refused, which QChar::isDigit would accept.
bool isHexDigit(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F');
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(':') || c == QLatin1Char('\t');
}

} // namespace

// Builds every label once, and later refreshes only fill, show or hide them. The parent must not
// be null, because its font is read here. The configuration function is stored, not called:
// nothing asks for a configuration before the dialog is shown.
ReaderOutputPreview::ReaderOutputPreview(std::function<CardConfiguration()> configuration, QWidget* parent)
    : QDialog(parent), m_configuration(std::move(configuration))
{
    setObjectName(QStringLiteral("readerOutputPreview"));
    setFont(parent->font()); // a window does not take its parent's font
    auto* layout = new QVBoxLayout(this);

    m_config = new QLabel(this);
    m_config->setObjectName(QStringLiteral("configuration"));
    m_config->setWordWrap(true);
    layout->addWidget(m_config);

    auto* inputRow = new QHBoxLayout;
    m_inputLabel = new QLabel(this);
    m_inputLabel->setObjectName(QStringLiteral("cardLabel"));
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("cardInput"));
    m_inputLabel->setBuddy(m_input);
    inputRow->addWidget(m_inputLabel);
    inputRow->addWidget(m_input, 1);
    layout->addLayout(inputRow);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    layout->addWidget(m_problem);

    m_figures = new QWidget(this);
    m_figures->setObjectName(QStringLiteral("figures"));
    auto* grid = new QGridLayout(m_figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    m_lowHeader = figureLabel(m_figures, QStringLiteral("lowHeader"));
    m_highHeader = figureLabel(m_figures, QStringLiteral("highHeader"));
    grid->addWidget(m_lowHeader, 0, 1);
    grid->addWidget(m_highHeader, 0, 2);
    // m_rows and RowKeys are walked with one index, so a new row needs an entry in both. Grid row
    // 0 holds the two headers, which is why row i goes to grid row i + 1.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const QString key = QString::fromLatin1(RowKeys[i]);
        m_rows[i] = {figureLabel(m_figures, key + QStringLiteral("Name")),
                     figureLabel(m_figures, key + QStringLiteral("Low")),
                     figureLabel(m_figures, key + QStringLiteral("High"))};
        grid->addWidget(m_rows[i].name, i + 1, 0);
        grid->addWidget(m_rows[i].low, i + 1, 1);
        grid->addWidget(m_rows[i].high, i + 1, 2);
    }
    // The last column takes the spare width, so the names and the low-first figures stay close
    // together on a wide window.
    grid->setColumnStretch(2, 1);
    layout->addWidget(m_figures);

    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("warning"));
    m_warning->setWordWrap(true);
    layout->addWidget(m_warning);
    m_conventions = new QLabel(this);
    m_conventions->setObjectName(QStringLiteral("conventions"));
    m_conventions->setWordWrap(true);
    layout->addWidget(m_conventions);
    layout->addStretch(1);

    // Esc closes it as well: a dialog rejects on Esc. A button of its own, not the box's standard
    // one, which Qt words in English whatever the window's language.
    auto* buttons = new QDialogButtonBox(this);
    // Added without words; retranslateUi() gives it its text, here and after each change of
    // language.
    m_close = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_input, &QLineEdit::textChanged, this, &ReaderOutputPreview::refresh);
    // Comes after all the widgets exist, as it writes to them, and before sizeHint() is asked, so
    // the height allows for the fixed texts. The refresh it ends with returns at once, the dialog
    // being still hidden.
    retranslateUi();
    resize(760, sizeHint().height());
}

// Sets the texts that depend on the language alone, then lets refresh() word the rest anew, since
// labels, problems and row names are built there with tr().
void ReaderOutputPreview::retranslateUi()
{
    setWindowTitle(tr("读头输出预览"));
    m_close->setText(tr("关闭"));
    m_conventions->setText(tr("低字节在前：先读到的字节是最低字节。这里按读头的常见约定计算，"
                              "读头的固件可能不同。预览不向写卡器发送任何数据。"));
    refresh();
}

void ReaderOutputPreview::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// Makes up for the refreshes skipped while the dialog was hidden: a configuration or language
// changed meanwhile is taken in when it opens again.
void ReaderOutputPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh();
}

QString ReaderOutputPreview::orderText(ByteOrder order) const
{
    return order == ByteOrder::LowFirst ? tr("低字节在前") : tr("高字节在前");
}

// Goes through four gates in turn: the window's own rules, the reader configuration's check, the
// typed input, then the figures. Each gate that fails shows its reason through showProblem() and
// returns, so the later steps may rely on what the earlier ones established.
void ReaderOutputPreview::refresh()
{
    if (!isVisible())
        return;
    // Taken once and used throughout, so the label, the checks and the figures all speak of the
    // same configuration.
    const CardConfiguration configuration = m_configuration();
    const bool block = configuration.source == DataSource::Block;
    const int bytes = block ? BlockBytes : SerialNumberBytes;
    // Set ahead of the checks, so the label asks for the right number of bytes even when the
    // configuration is then refused.
    m_inputLabel->setText(block ? tr("数据块（%1 字节，十六进制）：").arg(bytes)
                                : tr("卡序列号（%1 字节，十六进制）：").arg(bytes));
    m_input->setAccessibleName(m_inputLabel->text());

    if (const std::optional<ConfigRejection> rejection = configRejection(configuration)) {
        // The words the window itself rejects this configuration with.
        m_config->clear();
        showProblem(rejectionText(*rejection));
        return;
    }
    const ReaderConfig config = readerConfig(configuration);
    if (const Result<void, ReaderConfigFault> known = checkReaderConfig(config); !known) {
        m_config->clear();
        // A reversed range gets words of its own that name both ends: first byte 5 and last byte 3
        // read "第 5 到第 3 字节". Other faults are worded by readerConfigFaultText().
        showProblem(config.lastByte < config.firstByte
                        ? tr("不知道这样配置的读头会输出什么：第 %1 到第 %2 字节，结束字节在起始字节之前。")
                              .arg(config.firstByte)
                              .arg(config.lastByte)
                        : tr("不知道这样配置的读头会输出什么：%1").arg(readerConfigFaultText(known.fault())));
        return;
    }
    const QString source =
        config.source == DataSource::SerialNumber
            ? tr("卡序列号（Mode0）")
            : tr("数据块的第 %1 到第 %2 字节（Mode1）").arg(config.firstByte).arg(config.lastByte);
    m_config->setText(tr("输出格式：%1；数据：%2；字节顺序：%3")
                          .arg(formatItemText(config.format->id), source, orderText(config.order)));

    QByteArray cardData;
    // An empty problem means cardData has been filled; with a problem it is still empty and must
    // not be used. The configuration line above stays in view, since it holds whatever is typed.
    if (const QString problem = inputProblem(bytes, cardData); !problem.isEmpty()) {
        showProblem(problem);
        return;
    }
    // The configuration is known and the input has the size it takes, so the bytes are there.
    showFigures(config, *takeBytes(config, config.source, cardData));
}

// Checks from the coarse to the fine, so that half-typed input gets the most useful hint: nothing
// typed, a wrong character, a wrong count, and last the grouping. cardData is written only on
// success.
QString ReaderOutputPreview::inputProblem(int bytes, QByteArray& cardData) const
{
    const QString text = m_input->text();
    if (text.trimmed().isEmpty())
        return tr("在上面输入 %1 个字节的十六进制数，这里就显示读头的输出。").arg(bytes);
    int digits = 0;
    for (const QChar c : text) {
        if (!isHexDigit(c) && !isSeparator(c))
            return tr("“%1”不是十六进制数字。").arg(c);
        digits += isHexDigit(c) ? 1 : 0;
    }
    // Counts digits, not characters, so separators do not matter: for 4 bytes, "12 34 5" reports 5
    // digits of the 8 needed.
    if (digits != 2 * bytes)
        return tr("已输入 %1 个十六进制数字，需要 %2 个。").arg(digits).arg(2 * bytes);
    // The characters and their number are right by now, so what can still fail is the pairing, as
    // in "1 23 45 67 8", where eight digits do not stand two by two.
    const Result<StrictHex, HexFault> hex = parseStrictHex(text, HexSeparators::BlanksAndColons);
    if (!hex)
        return tr("每个字节是两个相连的十六进制数字，字节之间可用空格或冒号分开。");
    cardData = hex->bytes;
    return {};
}

// Leaves m_config alone: a caller whose configuration is at fault clears that line first, while
// one with an input problem keeps it.
void ReaderOutputPreview::showProblem(const QString& text)
{
    m_problem->setText(text);
    m_problem->show();
    // What is hidden keeps no text, so no figure of another card or language lingers for a
    // screen reader.
    for (QLabel* label : m_figures->findChildren<QLabel*>()) {
        label->clear();
        label->setAccessibleName(QString());
    }
    m_figures->hide();
    m_warning->clear();
    m_warning->hide();
}

// Works out both byte orders from the same taken bytes and marks the configured one in its header.
// Needs a configuration that passed checkReaderConfig(), as config.format is dereferenced without
// a test.
void ReaderOutputPreview::showFigures(const ReaderConfig& config, const QByteArray& taken)
{
    const ReaderOutput low = readerOutput(*config.format, taken, ByteOrder::LowFirst);
    const ReaderOutput high = readerOutput(*config.format, taken, ByteOrder::HighFirst);
    const QString configured = tr("（当前配置）");
    m_lowHeader->setText(orderText(ByteOrder::LowFirst) +
                         (config.order == ByteOrder::LowFirst ? configured : QString()));
    m_highHeader->setText(orderText(ByteOrder::HighFirst) +
                          (config.order == ByteOrder::HighFirst ? configured : QString()));

    // The low-first output decides which rows appear, and the high-first column follows it, so the
    // two always show the same rows.
    const QList<FigureRow> shown = figureRows(low);
    const QString parityWords = tr("偶校验 %1，奇校验 %2");
    // The index is also the FigureRow value, so the enum's order, RowKeys and m_rows have to
    // agree.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const auto row = static_cast<FigureRow>(i);
        const RowLabels& labels = m_rows[i];
        const bool on = shown.contains(row);
        // The labels are reused from one refresh to the next, so a row that this format lacks is
        // emptied as well as hidden. Otherwise it would keep the figures of the format shown
        // before.
        for (QLabel* label : {labels.name, labels.low, labels.high}) {
            label->setVisible(on);
            if (!on) {
                label->clear();
                label->setAccessibleName(QString());
            }
        }
        if (!on)
            continue;
        QString name;
        // No default case, so a compiler that warns about switches can point out a FigureRow added
        // without a name.
        switch (row) {
        case FigureRow::Number:
            name = tr("号码 N");
            break;
        case FigureRow::Data:
            // The width follows from the bytes the format keeps: 3 bytes give 24 bits.
            name = tr("数据（%1 位）").arg(8 * config.format->keptBytes);
            break;
        case FigureRow::DataBits:
            name = tr("数据位");
            break;
        case FigureRow::ParityBits:
            name = tr("校验位");
            break;
        case FigureRow::Frame:
            // The frame's length is read through low.wiegand, which is touched only when
            // figureRows() has listed this row.
            name = tr("帧（%1 位）").arg(low.wiegand->frameBits());
            break;
        case FigureRow::FrameHex:
            name = tr("帧（十六进制）");
            break;
        case FigureRow::Digits:
            name = tr("数字");
            break;
        case FigureRow::Facility:
            name = tr("设施码");
            break;
        case FigureRow::Card:
            name = tr("卡号");
            break;
        }
        labels.name->setText(name);
        labels.low->setText(figureText(row, low, parityWords));
        labels.high->setText(figureText(row, high, parityWords));
        // A screen reader reading one figure says which row and which order it belongs to.
        labels.low->setAccessibleName(name + QStringLiteral(" · ") + orderText(ByteOrder::LowFirst));
        labels.high->setAccessibleName(name + QStringLiteral(" · ") + orderText(ByteOrder::HighFirst));
    }

    m_warning->clear();
    // Shown when several cards end in one number because the format drops bytes. With 4 bytes
    // taken and 3 kept, the text names both counts and how many cards share each number.
    if (low.cardsPerNumber() > 1) {
        m_warning->setText(tr("注意：%1 只保留读取的 %2 个字节中的 %3 个，因此每个号码由 %4 张卡共用。")
                               .arg(formatItemText(config.format->id))
                               .arg(taken.size())
                               .arg(config.format->keptBytes)
                               .arg(low.cardsPerNumber()));
    }
    m_warning->setVisible(low.cardsPerNumber() > 1);
    m_problem->clear();
    m_problem->hide();
    // Undoes the hide() in showProblem(). The rows switched off above stay hidden, since each
    // label was hidden by itself.
    m_figures->show();
}

} // namespace Vorquell
