// A main window with the multivariate test windows registered, for the window tests that open them
// through Multivariate > Tests.
#pragma once

#include "analyses/multivariate_tests/multivariatetestsforms.h"
#include "numlib/messages.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

class MvFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registermultivariatetestsforms();
        form->updatemenus();
    }
    void TearDown() override {
        setnlmessagehandler({});
        UnivariateWindowTest::TearDown();
    }
    // Chooses Multivariate > Tests > caption and returns the one open window of class T.
    template <typename T> T* open(const QString& caption) {
        return openthroughmenu<T>(form, {"Multivariate", "Tests", caption});
    }
};
