// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/cardconfiguration.h"
#include "protocol/readerconfig.h"

#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Vorquell {

// What a reader configured by the window's choices sends for one card, under both byte orders
// side by side, as vorquell-card-number shows it. Sends nothing to the writer.
class ReaderOutputPreview : public QDialog
{
    Q_OBJECT

public:
    // configuration: the window's, as the write reads it, taken again at each refresh.
    ReaderOutputPreview(std::function<CardConfiguration()> configuration, QWidget* parent);

    QLineEdit* cardInput() const { return m_input; }

public slots:
    // Reads the configuration and the card again; does nothing while the dialog is hidden.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct RowLabels
    {
        QLabel* name;
        QLabel* low;
        QLabel* high;
    };

    void retranslateUi();
    // Shows the text in place of the figures.
    void showProblem(const QString& text);
    void showFigures(const ReaderConfig& config, const QByteArray& taken);
    // Why the input is not yet the card data the configuration takes; empty when it is.
    QString inputProblem(int bytes, QByteArray& cardData) const;
    QString orderText(ByteOrder order) const;

    std::function<CardConfiguration()> m_configuration;
    QLabel* m_config;
    QLabel* m_inputLabel;
    QLineEdit* m_input;
    QLabel* m_problem;
    QWidget* m_figures;
    QLabel* m_lowHeader;
    QLabel* m_highHeader;
    std::array<RowLabels, 9> m_rows;
    QLabel* m_warning;
    QLabel* m_conventions;
    QPushButton* m_close;
};

} // namespace Vorquell
