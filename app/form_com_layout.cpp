// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/formatitems.h"
#include "app/keyboardfocus.h"
#include "app/listaccessible.h"
#include "app/vclwidgets.h"
#include "mastercard/builtinsecrets.h"
#include "protocol/cardlayout.h"
#include "protocol/outputformat.h"
#include "tools/words/settingswords.h"
#include "vorquellversion.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QValidator>
#include <initializer_list>

namespace Vorquell {

namespace {

// Drop-down lists need this height for their text under the pinned font; their tops stay put.
constexpr int ListHeight = 22;

// Puts text into upper case and refuses nothing: QLineEdit takes back what validate rewrites, so
// "a0b1" appears as "A0B1". Length is limited in edit().
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

template <typename W> W* placed(W* widget, const QString& name, const QRect& geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QFrame* panel(QWidget* parent, const QString& name, const QRect& geometry, QFrame::Shadow bevel)
{
    // The frame is 1 px thick, so a child that fills a panel starts at 1 and loses 2 px: Panel1 is
    // 598 wide, Panel7 inside it 596.
    auto* frame = placed(new QFrame(parent), name, geometry);
    frame->setFrameStyle(QFrame::Panel | bevel);
    frame->setLineWidth(1);
    return frame;
}

// Texts that a translation changes are set by retranslateUi, the rest here.
QLabel* label(QWidget* parent, const QString& name, const QRect& geometry, const QString& text = {})
{
    auto* result = placed(new QLabel(text, parent), name, geometry);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return result;
}

QComboBox* list(QWidget* parent, const QString& name, int left, int top, int width)
{
    auto* result = placed(new QComboBox(parent), name, QRect(left, top, width, ListHeight));
    nameByItsAccessibleName(result); // the name its label gives it
    return result;
}

QLineEdit* edit(QWidget* parent, const QString& name, const QRect& geometry, int maxLength,
                const QString& text)
{
    auto* result = placed(new QLineEdit(parent), name, geometry);
    // The limit and the validator come before the text, so the starting text is cut to maxLength
    // and put in upper case just as typed text is.
    result->setMaxLength(maxLength);
    result->setValidator(new UpperCaseValidator(result));
    result->setText(text);
    return result;
}

TRadioGroup* radioGroup(QWidget* parent, const QString& name, const QRect& geometry, int itemCount,
                        int selected)
{
    // QStringList(itemCount) holds that many empty strings, so an item can be selected before
    // retranslateUi brings the words. The count must match the texts given to setTexts there.
    auto* group = placed(new TRadioGroup(QString(), QStringList(itemCount), parent), name, geometry);
    group->setItemIndex(selected);
    return group;
}

QAction* action(QObject* list, const QString& name, const QString& category)
{
    auto* result = new QAction(list);
    result->setObjectName(name);
    result->setProperty("category", category);
    return result;
}

QPushButton* actionButton(QWidget* parent, const QString& name, const QRect& geometry, QAction* action)
{
    // The action has no text yet, so the button starts blank; the changed signal brings the words
    // when retranslateUi sets them, and again after each change of language. Neither the click nor
    // the enabled state is connected here.
    auto* button = placed(new QPushButton(action->text(), parent), name, geometry);
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setText(action->text()); });
    return button;
}

void followEnabledState(QPushButton* button, QAction* action)
{
    // enabledChanged reports only later changes, so the present state is copied first.
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
}

// The widgets that can take the focus for one entry of a tab order: the widget itself, or the
// members of a box in their own order. A group's unticked options are among them, so each stands
// in its place once it is ticked.
QList<QWidget*> tabStops(QWidget* widget)
{
    if (widget->focusPolicy() != Qt::NoFocus) {
        return {widget};
    }
    QList<QWidget*> stops;
    for (QWidget* w = widget->nextInFocusChain(); w != widget; w = w->nextInFocusChain()) {
        if (widget->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus) {
            stops.append(w);
        }
    }
    return stops;
}

} // namespace

// The window's item for each format, in its family's group.
QString formatItemText(OutputFormatId id)
{
    // There is no default case: a new format id needs a line here, or control reaches
    // Q_UNREACHABLE, which is undefined behaviour. The texts are literals inside tr so that the
    // translation tools find them.
    switch (id) {
    case OutputFormatId::Wiegand26:
        return TForm_Com::tr("韦根26");
    case OutputFormatId::Wiegand34:
        return TForm_Com::tr("韦根34");
    case OutputFormatId::Wiegand42:
        return TForm_Com::tr("韦根42");
    case OutputFormatId::Aba6H8D:
        return TForm_Com::tr("6H转8D");
    case OutputFormatId::Aba6H10D:
        return TForm_Com::tr("6H转10D");
    case OutputFormatId::Aba8H10D:
        return TForm_Com::tr("8H转10D");
    case OutputFormatId::Aba4H2H8D:
        return TForm_Com::tr("4H+2H转8D");
    case OutputFormatId::Aba4H2H10D:
        return TForm_Com::tr("4H+2H转10D");
    }
    Q_UNREACHABLE();
}

namespace {

QStringList formatItemTexts(OutputFamily family)
{
    // Keeps the order of outputFormatsOf, because readCardConfiguration turns the chosen index
    // back into a format through that same list. Sorted texts would name one format and select
    // another.
    QStringList items;
    for (const OutputFormat* format : outputFormatsOf(family))
        items << formatItemText(format->id);
    return items;
}

QString cardItemText(CardTypeId id)
{
    switch (id) {
    case CardTypeId::S50:
        return QStringLiteral("S50");
    case CardTypeId::S70:
        return QStringLiteral("S70");
    }
    Q_UNREACHABLE();
}

QStringList cardItemTexts()
{
    // Row order again: cardOfItem and itemOfCard take the item's index as the row's index.
    QStringList items;
    for (const CardLayout& card : cardLayouts())
        items << cardItemText(card.id);
    return items;
}

int formatCount(OutputFamily family)
{
    // Comes from the same table as formatItemTexts, so the blank items made at creation match the
    // texts that arrive later.
    return static_cast<int>(outputFormatsOf(family).size());
}

void chainTabOrder(std::initializer_list<QWidget*> order)
{
    // All stops are gathered before the first setTabOrder, so that relinking cannot disturb the
    // walks through the chain.
    QList<QWidget*> stops;
    for (QWidget* widget : order) {
        stops += tabStops(widget);
    }
    // Links neighbours from front to back: three stops take the calls (0, 1) and (1, 2). Fewer
    // than two stops change nothing.
    for (int i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
    }
}

} // namespace

// The order counts: actions come before the buttons that copy them, Panel1 before the panels in
// it, and every control before chainTabOrders names it. The window is sized last because
// resizeEvent uses Panel1, Panel7 and StatusBar1. Most texts are still empty at the end, until
// retranslateUi runs.
void TForm_Com::buildControls()
{
    setWindowTitle(QStringLiteral(VORQUELL_PRODUCT_NAME));
    QFont pinned(QStringLiteral("WenQuanYi Micro Hei"));
    // A size in pixels, not points, keeps the text in step with the fixed pixel geometry at any
    // screen resolution.
    pinned.setPixelSize(11);
    setFont(pinned);

    buildActions();
    Panel1 = panel(this, QStringLiteral("Panel1"), QRect(0, 0, 598, 514), QFrame::Sunken);
    buildCommandPanels();
    buildChoicePanel();
    Panel7 = panel(Panel1, QStringLiteral("Panel7"), QRect(1, 492, 596, 21), QFrame::Raised);
    StatusBar1 = placed(new TStatusBar({40, 150, 70, 200, 50}, Panel7), QStringLiteral("StatusBar1"),
                        QRect(1, 1, 594, 19));
    chainTabOrders();

    // The client area; without a window manager there is no frame around it.
    setGeometry(266, 102, 598, 514);
}

void TForm_Com::buildActions()
{
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    Action_SendData = action(ActionList1, QStringLiteral("Action_SendData"), QStringLiteral("发送"));
    Action_OpenCom = action(ActionList1, QStringLiteral("Action_OpenCom"), QStringLiteral("端口操作"));
    Action_CloseCom = action(ActionList1, QStringLiteral("Action_CloseCom"), QStringLiteral("端口操作"));
    Action_BuidCard = action(ActionList1, QStringLiteral("Action_BuidCard"), QStringLiteral("母卡操作"));
}

// The port's panel and the generate button's.
void TForm_Com::buildCommandPanels()
{
    // The panels stack with 1 px between them: Panel2 ends at 2 + 123 = 125 and Panel5 starts at
    // 126; that one ends at 126 + 365 = 491 and Panel7 starts at 492.
    Panel2 = panel(Panel1, QStringLiteral("Panel2"), QRect(2, 2, 161, 123), QFrame::Raised);
    Label1 = label(Panel2, QStringLiteral("Label1"), QRect(14, 18, 51, 13));
    // " COM12" needs 70 px, one more than designed.
    ComboBox_ComNum = list(Panel2, QStringLiteral("ComboBox_ComNum"), 74, 16, 70);
    Button1 = actionButton(Panel2, QStringLiteral("Button1"), QRect(26, 46, 113, 31), Action_OpenCom);
    followEnabledState(Button1, Action_OpenCom);
    Button2 = actionButton(Panel2, QStringLiteral("Button2"), QRect(26, 80, 113, 29), Action_CloseCom);
    followEnabledState(Button2, Action_CloseCom);

    Panel5 = panel(Panel1, QStringLiteral("Panel5"), QRect(2, 126, 161, 365), QFrame::Raised);
    // This button does not follow its action's enabled state. The port decides: portConnected
    // enables it, and closing or losing the port disables it.
    Button_genMcard =
        actionButton(Panel5, QStringLiteral("Button_genMcard"), QRect(24, 172, 121, 27), Action_BuidCard);
    Button_genMcard->setEnabled(false);
}

// Every choice of the card's configuration.
void TForm_Com::buildChoicePanel()
{
    Panel6 = panel(Panel1, QStringLiteral("Panel6"), QRect(168, 2, 427, 489), QFrame::Raised);
    RadioGroup_cardnum = radioGroup(Panel6, QStringLiteral("RadioGroup_cardnum"), QRect(10, 10, 113, 69),
                                    static_cast<int>(cardLayouts().size()), 0);
    // Positions carry the meaning in this group and the next: serial number 0 and block 1 here,
    // Wiegand 0 and ABA 1 there. Moving an item means changing readCardConfiguration and
    // showCardConfiguration too.
    RadioGroup_outdatamode0_1 =
        radioGroup(Panel6, QStringLiteral("RadioGroup_outdatamode0_1"), QRect(138, 8, 275, 67), 2, 0);
    RadioGroup_outmode =
        radioGroup(Panel6, QStringLiteral("RadioGroup_outmode"), QRect(10, 92, 115, 77), 2, 0);
    RadioGroup_weigenNum = radioGroup(Panel6, QStringLiteral("RadioGroup_weigenNum"),
                                      QRect(10, 176, 115, 107), formatCount(OutputFamily::Wiegand), 0);
    RadioGroup_ABANum = radioGroup(Panel6, QStringLiteral("RadioGroup_ABANum"), QRect(8, 292, 119, 189),
                                   formatCount(OutputFamily::Aba), 0);

    GroupBox_DataOrder =
        placed(new QGroupBox(Panel6), QStringLiteral("GroupBox_DataOrder"), QRect(138, 80, 275, 147));
    // Positions inside the box count from its own corner: the sector list at (66, 22) stands at
    // (138 + 66, 80 + 22) = (204, 102) in Panel6.
    Label4 = label(GroupBox_DataOrder, QStringLiteral("Label4"), QRect(14, 26, 48, 13));
    Label5 = label(GroupBox_DataOrder, QStringLiteral("Label5"), QRect(142, 26, 45, 13));
    ComboBox_SectorNum = list(GroupBox_DataOrder, QStringLiteral("ComboBox_SectorNum"), 66, 22, 59);
    ComboBox_BlockNum = list(GroupBox_DataOrder, QStringLiteral("ComboBox_BlockNum"), 196, 22, 55);
    Label6 = label(GroupBox_DataOrder, QStringLiteral("Label6"), QRect(20, 58, 108, 13));
    Label7 = label(GroupBox_DataOrder, QStringLiteral("Label7"), QRect(18, 84, 108, 13));
    Label8 = label(GroupBox_DataOrder, QStringLiteral("Label8"), QRect(2, 100, 138, 13));
    ComboBox_BlockStartAdr = list(GroupBox_DataOrder, QStringLiteral("ComboBox_BlockStartAdr"), 160, 52, 77);
    ComboBox_BlockEndAdr = list(GroupBox_DataOrder, QStringLiteral("ComboBox_BlockEndAdr"), 160, 78, 77);
    Label9 = label(GroupBox_DataOrder, QStringLiteral("Label9"), QRect(14, 122, 63, 13));
    RadioButton_OrderHigh = placed(new QRadioButton(GroupBox_DataOrder),
                                   QStringLiteral("RadioButton_OrderHigh"), QRect(166, 120, 93, 17));
    RadioButton_OrderLow = placed(new QRadioButton(GroupBox_DataOrder),
                                  QStringLiteral("RadioButton_OrderLow"), QRect(78, 120, 85, 17));
    // Radio buttons with the same parent exclude each other. readCardConfiguration asks only
    // RadioButton_OrderHigh, so the pair must keep a common parent.
    RadioButton_OrderLow->setChecked(true);

    GroupBox2 = placed(new QGroupBox(Panel6), QStringLiteral("GroupBox2"), QRect(138, 440, 277, 41));
    CheckBox_cardflagsave =
        placed(new QCheckBox(GroupBox2), QStringLiteral("CheckBox_cardflagsave"), QRect(126, 14, 121, 17));

    // The edit boxes, pulse lists and static texts below lie over the radio group before them; as
    // children of Panel6 created after it they are drawn above it, and its enabled state never reaches them.
    const BuiltinSecrets secrets = readBuiltinSecrets();
    warnAboutStartSecrets(secrets);
    RadioGroup_KeyCheck =
        radioGroup(Panel6, QStringLiteral("RadioGroup_KeyCheck"), QRect(138, 230, 275, 67), 2, 0);
    // Six bytes at two hexadecimal digits each give the limit of 12 characters.
    Edit_KeyCheck =
        edit(Panel6, QStringLiteral("Edit_KeyCheck"), QRect(280, 244, 121, 21), 12, secrets.cardKey);
    StaticText1 = label(Panel6, QStringLiteral("StaticText1"), QRect(222, 246, 40, 17));
    StaticText2 = label(Panel6, QStringLiteral("StaticText2"), QRect(216, 274, 166, 17));

    // Starts on item 1, disabled; readCardConfiguration takes item 0 alone as enabled. The
    // password box is filled either way, since StaticText8 tells the operator that both choices
    // need it.
    RadioGroup_KeySet =
        radioGroup(Panel6, QStringLiteral("RadioGroup_KeySet"), QRect(138, 376, 277, 63), 2, 1);
    Edit_KeySet =
        edit(Panel6, QStringLiteral("Edit_KeySet"), QRect(280, 390, 121, 21), 8, secrets.configPassword);
    StaticText3 = label(Panel6, QStringLiteral("StaticText3"), QRect(224, 392, 40, 17));

    RadioGroup_impluse =
        radioGroup(Panel6, QStringLiteral("RadioGroup_impluse"), QRect(138, 300, 277, 73), 2, 0);
    // Filled by FormCreate from 1 upward, so the number is the index plus 1: index 0 means 1.
    ComboBox_implusewidth = list(Panel6, QStringLiteral("ComboBox_implusewidth"), 298, 314, 63);
    ComboBox_impluseinterval = list(Panel6, QStringLiteral("ComboBox_impluseinterval"), 298, 342, 63);
    StaticText4 = label(Panel6, QStringLiteral("StaticText4"), QRect(216, 320, 64, 17));
    StaticText5 = label(Panel6, QStringLiteral("StaticText5"), QRect(218, 344, 64, 17));
    // The unit reads the same in every language, so it is set here. A listed 4 reads as 4*50us,
    // which is 200 microseconds.
    StaticText6 =
        label(Panel6, QStringLiteral("StaticText6"), QRect(366, 316, 31, 17), QStringLiteral("*50us"));
    StaticText7 =
        label(Panel6, QStringLiteral("StaticText7"), QRect(366, 344, 31, 17), QStringLiteral("*50us"));
    StaticText8 = label(Panel6, QStringLiteral("StaticText8"), QRect(224, 418, 160, 17));
}

// Top to bottom, left to right: the port, the generate button, then the choices' left column
// and their right one.
void TForm_Com::chainTabOrders()
{
    tabToTheTickedOption({RadioButton_OrderLow, RadioButton_OrderHigh});
    chainTabOrder({ComboBox_ComNum,
                   Button1,
                   Button2,
                   Button_genMcard,
                   RadioGroup_cardnum,
                   RadioGroup_outmode,
                   RadioGroup_weigenNum,
                   RadioGroup_ABANum,
                   RadioGroup_outdatamode0_1,
                   ComboBox_SectorNum,
                   ComboBox_BlockNum,
                   ComboBox_BlockStartAdr,
                   ComboBox_BlockEndAdr,
                   RadioButton_OrderLow,
                   RadioButton_OrderHigh,
                   RadioGroup_KeyCheck,
                   Edit_KeyCheck,
                   RadioGroup_impluse,
                   ComboBox_implusewidth,
                   ComboBox_impluseinterval,
                   RadioGroup_KeySet,
                   Edit_KeySet,
                   GroupBox2});
    for (QPushButton* button : {Button1, Button2, Button_genMcard})
        pressWithEnter(button);
    returnFocusWhenEnabled(Button1, Button2);
    returnFocusWhenEnabled(Button2, Button1);
    returnFocusWhenEnabled(Button_genMcard);
}

// Every text a translation changes, set at creation and again when the language changes.
void TForm_Com::retranslateUi()
{
    Action_SendData->setText(tr("发送数据"));
    Action_OpenCom->setText(tr("打开端口"));
    Action_CloseCom->setText(tr("关闭端口"));
    Action_BuidCard->setText(tr("生成母卡"));

    Label1->setText(tr("端口号： "));
    RadioGroup_cardnum->setTexts(tr("卡类型："), cardItemTexts());
    RadioGroup_outdatamode0_1->setTexts(
        tr("输出数据方式："), {tr("Mode0：输出卡的序列号"), tr("MOde1：输出卡的扇区密码后，输出扇区数据")});
    RadioGroup_outmode->setTexts(tr("输出模式："), {tr("韦根输出"), tr("ABA输出")});
    RadioGroup_weigenNum->setTexts(tr("韦根参数："), formatItemTexts(OutputFamily::Wiegand));
    RadioGroup_ABANum->setTexts(tr("ABA参数："), formatItemTexts(OutputFamily::Aba));

    GroupBox_DataOrder->setTitle(tr("数据块参数："));
    Label4->setText(tr("扇区号："));
    Label5->setText(tr("块   号："));
    Label6->setText(tr("块内数据起始地址："));
    Label7->setText(tr("块内数据结束地址："));
    Label8->setText(tr("（有效长度不大于5字节）"));
    Label9->setText(tr("字节顺序 ："));
    RadioButton_OrderHigh->setText(tr("高字节在前"));
    RadioButton_OrderLow->setText(tr("低字节在前"));

    GroupBox2->setTitle(tr("锁定配置："));
    CheckBox_cardflagsave->setText(tr("开启锁定功能"));

    RadioGroup_KeyCheck->setTexts(tr("密钥验证："), {tr("密钥A"), tr("密钥B")});
    StaticText1->setText(tr("密钥："));
    StaticText2->setText(tr("6字节十六进制数，低字节在前"));
    RadioGroup_KeySet->setTexts(tr("配置密码："), {tr("启用"), tr("禁用")});
    StaticText3->setText(tr("密码："));
    RadioGroup_impluse->setTexts(tr("脉冲参数："), {tr("缺省值"), tr("自定义")});
    StaticText4->setText(tr("脉冲宽度："));
    StaticText5->setText(tr("脉冲间隔："));
    StaticText8->setText(tr("（启用或禁用均需配置密码）"));

    StatusBar1->setPanelText(0, tr("端口："));
    StatusBar1->setPanelText(2, tr("操作状态："));
    for (const auto& [index, text] : m_panelTexts)
        StatusBar1->setPanelText(index, text ? text() : QString());
    StatusBar1->setPanelToolTip(PortPanel, m_portToolTip ? m_portToolTip() : QString());
    showRunTally();

    saveProfileAction->setText(tr("保存配置…"));
    loadProfileAction->setText(tr("载入配置…"));
    previewAction->setText(tr("读头输出预览…"));
    portDoctorAction->setText(tr("端口诊断…"));
    issuedRecordAction->setText(tr("发卡记录…"));
    m_restoreChoicesAction->setText(tr("启动时恢复上次的选择"));
    m_aboutAction->setText(tr("关于…"));
    (windowLanguage() == WindowLanguage::English ? englishAction : chineseAction)->setChecked(true);
    nameControlsByTheirLabels();
}

void TForm_Com::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed. The base class still gets
    // every event, this one included.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void TForm_Com::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // rect() starts at (0, 0), as a child's geometry needs; geometry() would add the window's own
    // position.
    Panel1->setGeometry(rect());
    const int bevel = Panel1->frameWidth();
    // Holds Panel7 at the bottom with its height unchanged. At 598 by 514 its top is 514 - 1 - 21
    // = 492 and its width 598 - 2 = 596, as built; at a height of 600 its top is 578. Panel2,
    // Panel5 and Panel6 keep their places.
    Panel7->setGeometry(bevel, height() - bevel - Panel7->height(), width() - 2 * bevel, Panel7->height());
    // Read only after Panel7 has its new size: this is the area inside the bevel, (1, 1, 594, 19)
    // at the built size.
    StatusBar1->setGeometry(Panel7->contentsRect());
}

} // namespace Vorquell
