#include "analyses/ordination/ordinationform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

#include "analyses/ordination/ordinationrows.h"
#include "platform/dialogs.h"

void TordinationForm::beginprogress(std::initializer_list<QWidget*> controls) {
    busycontrols.assign(controls.begin(), controls.end());
    busycontrols.emplace_back(closeButton);
    for (QWidget* w : busycontrols)
        if (w)
            w->setEnabled(false);
    if (TMSFMXProgressBar1) {
        TMSFMXProgressBar1->setValue(0);
        TMSFMXProgressBar1->show();
    }
    if (AniIndicator1)
        AniIndicator1->show();
    beginprocessing();
}

void TordinationForm::endprogress() {
    for (const QPointer<QWidget>& w : busycontrols)
        if (w)
            w->setEnabled(true);
    busycontrols.clear();
    if (TMSFMXProgressBar1)
        TMSFMXProgressBar1->hide();
    if (AniIndicator1)
        AniIndicator1->hide();
    endprocessing();
}

bool TordinationForm::progressstep(int percent) {
    QPointer<TordinationForm> self(this);
    if (TMSFMXProgressBar1)
        TMSFMXProgressBar1->setValue(percent);
    QCoreApplication::processEvents();
    return !self.isNull();
}

bool TordinationForm::readcount(const QString& text, int32_t& value) {
    int32_t v = 0;
    if (!readinteger(text, v))
        return false;
    if (v < 0) {
        showerror(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return false;
    }
    value = v;
    return true;
}

QStringList TordinationForm::qstrings(const TStringList& list) { return qstringlist(list); }

int fillaxiscombos(std::initializer_list<QComboBox*> combos, const QString& prefix, const TarrayD& eig, int count) {
    QStringList items;
    for (int c = 1; c <= count && eig[static_cast<size_t>(c)] >= 1e-30; ++c)
        items << prefix + QString::number(c);
    for (QComboBox* combo : combos) {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
    }
    return static_cast<int>(items.size());
}

void selectaxiscombos(QComboBox* first, QComboBox* second) {
    first->setCurrentIndex(0);
    second->setCurrentIndex(second->count() == 1 ? 0 : 1);
}
