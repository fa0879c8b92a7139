// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

namespace Vorquell {

// A framed box whose choices stand in one column, spread evenly over its height.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    // -1 when nothing is selected.
    int ItemIndex() const;
    // Selects without raising Click; an index outside the items clears the selection.
    void setItemIndex(int index);
    QStringList Items() const;
    // New words for the caption and the choices, in the same number.
    void setTexts(const QString& caption, const QStringList& items);
    QRadioButton* button(int index) const;

signals:
    // The operator selected an item other than the selected one.
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeButtons();

    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
    bool m_settingIndex = false;
};

// A bar of sunken text panels of fixed widths, side by side from the left.
class TStatusBar : public QWidget
{
    Q_OBJECT

public:
    TStatusBar(const QList<int>& panelWidths, QWidget* parent = nullptr);

    int panelCount() const;
    int panelWidth(int index) const;
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    // Why a panel reads as it does, for the operator who points at it or reaches it with Tab.
    QString panelToolTip(int index) const;
    void setPanelToolTip(int index, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangePanels();

    QList<QLabel*> m_panels;
    QList<int> m_widths;
};

// Of options that exclude each other, only the ticked one takes the Tab key, or the first while
// none is; the arrow keys still move between them.
void tabToTheTickedOption(const QList<QRadioButton*>& options);

// Fills a list with "0" to the decimal text of `last` and selects `selected`, raising no
// change event: filling is the window's doing, not the operator's.
void fillNumberList(QComboBox* list, int last, int selected);

} // namespace Vorquell
