// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/lastchoices.h"

#include <QAction>
#include <QComboBox>

namespace Vorquell {

void TForm_Com::installLastChoices()
{
    m_restoreChoicesAction = new QAction(this);
    m_restoreChoicesAction->setObjectName(QStringLiteral("restoreChoicesAction"));
    m_restoreChoicesAction->setCheckable(true);
    m_restoreChoicesAction->setChecked(restoresChoices());
    addAction(m_restoreChoicesAction);
    connect(m_restoreChoicesAction, &QAction::toggled, this, [this](bool on) {
        guarded([this, on] {
            if (const QString problem = storeRestoresChoices(on); !problem.isEmpty())
                showError(tr("错误提示"),
                          tr("这一选择只在本次运行中有效，下次启动时不会保留：%1").arg(problem));
        });
    });
    if (!m_restoreChoicesAction->isChecked())
        return;
    if (const std::optional<LastChoices> last = readLastChoices(m_environment.userFolders)) {
        applyProfile(last->profile);
        if (last->port >= 0 && last->port < ComboBox_ComNum->count())
            ComboBox_ComNum->setCurrentIndex(last->port);
    }
}

void TForm_Com::keepChoicesForTheNextStart()
{
    if (m_restoreChoicesAction->isChecked())
        keepLastChoices(m_environment.userFolders, {currentProfile({}), ComboBox_ComNum->currentIndex()});
}

} // namespace Vorquell
