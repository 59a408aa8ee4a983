/*
 * Fetches a selection through the main form and lets the caller's check accept or refuse it.
 */
#include "analyses/multivariate_tests/mvformat.h"

#include "app/mainUnit.h"
#include "platform/dialogs.h"

bool readselection(TmyarrayP& selected, const std::function<std::string(const Tmyarray&)>& check) {
    if (!mainForm->getarray(selected, false))
        return false;
    const std::string refusal = check(*selected);
    if (refusal.empty())
        return true;
    showerror(QString::fromStdString(refusal));
    // Drops the refused array, so the caller is not left holding it.
    selected.reset();
    return false;
}
