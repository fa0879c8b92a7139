// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/aboutbox.h"

#include "vorquellversion.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Vorquell {

AboutBox::AboutBox(AboutFacts facts, QWidget* parent) : QDialog(parent), m_facts(std::move(facts))
{
    setObjectName(QStringLiteral("aboutBox"));
    if (parent)
        setFont(parent->font()); // a window does not take its parent's font
    text = new QLabel(this);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFocusPolicy(Qt::StrongFocus); // read and copied by keyboard too
    closeButton = new QPushButton(this);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    retranslateUi();
}

void AboutBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void AboutBox::retranslateUi()
{
    setWindowTitle(tr("关于 %1").arg(QStringLiteral(VORQUELL_PRODUCT_NAME)));
    closeButton->setText(tr("关闭"));
    const QString log = QDir::toNativeSeparators(m_facts.logFile);
    const QString marker =
        QDir::toNativeSeparators(QFileInfo(m_facts.logFile).dir().filePath(QStringLiteral("writelog.txt")));
    const QStringList lines{
        tr("%1 母卡写卡程序，版本 %2")
            .arg(QStringLiteral(VORQUELL_PRODUCT_NAME), QStringLiteral(VORQUELL_VERSION)),
        tr("许可证：GNU 通用公共许可证第 3 "
           "版或更新版本（GPL-3.0-or-later）。本程序是自由软件，不提供任何担保。"),
        QString(),
        m_facts.logging
            ? tr("通信日志：%1").arg(log)
            : tr("通信日志：未开启（建立文件 %1 后重新启动即开启，日志写入 %2）").arg(marker, log),
        tr("用户设置：%1").arg(QDir::toNativeSeparators(m_facts.settings)),
        m_facts.record.isEmpty() ? tr("发卡记录：未使用（Ctrl+I 选择文件）")
                                 : tr("发卡记录：%1").arg(QDir::toNativeSeparators(m_facts.record)),
    };
    text->setText(lines.join(QLatin1Char('\n')));
    text->setAccessibleName(windowTitle());
}

} // namespace Vorquell
