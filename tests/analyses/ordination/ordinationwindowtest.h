// The fixture of the ordination window tests: a main window with its document, the ordination
// windows registered, every dialog and numerical-library message recorded.
#pragma once

#include <QAction>

#include "analyses/ordination/ordinationforms.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "tests/analyses/ordination/ordinationtesting.h"
#include "tests/support/windowfixture.h"

class OrdinationWindowTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registerordinationforms();
        form->updatemenus();
    }
    // Types the rows (from column 4, row 3, named c1, c2, ...; numbers as text) and selects them.
    void typerows(const std::vector<std::vector<double>>& rows, int firstcol = 4) {
        const int columns = static_cast<int>(rows[0].size());
        for (int j = 0; j < columns; ++j) {
            QStringList cells;
            for (const auto& r : rows)
                cells << QString::number(r[static_cast<size_t>(j)], 'g', 17);
            typecolumn(firstcol + j, QStringLiteral("c%1").arg(j + 1), cells);
        }
        select(firstcol, 3, firstcol + columns - 1, 2 + static_cast<int>(rows.size()));
    }
    template <typename T> T* open(const QString& item) {
        return openwindow<T>({QStringLiteral("Multivariate"), QStringLiteral("Ordination"), item});
    }
};
