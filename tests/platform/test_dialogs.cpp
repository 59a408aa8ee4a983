// The Yes/No/Cancel question: answered by a test handler, and the real message box with No as its
// default button and Escape as Cancel; the Yes/No question with the default button asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/dialogs.h"

namespace {

TEST(YesNoCancelTest, HandlerAnswersMapToTheThreeButtons) {
    const struct {
        bool accepted, cancelled;
        Tyesnocancel expected;
    } cases[] = {
        {true, false, Tyesnocancel::Yes},
        {false, false, Tyesnocancel::No},
        {false, true, Tyesnocancel::Cancel},
    };
    for (const auto& c : cases) {
        TdialogRequest seen;
        const TdialogHandler old = setdialoghandler([&](const TdialogRequest& r) {
            seen = r;
            TdialogAnswer a;
            a.accepted = c.accepted;
            a.cancelled = c.cancelled;
            return a;
        });
        EXPECT_EQ(askyesnocancel("Question?"), c.expected);
        setdialoghandler(old);
        EXPECT_EQ(seen.kind, TdialogKind::YesNoCancel);
        EXPECT_EQ(seen.text, "Question?");
        EXPECT_EQ(seen.value, "no");
    }
}

TEST(YesNoCancelTest, RealBoxDefaultsToNoAndEscapeCancels) {
    const TdialogHandler old = setdialoghandler({});
    QString defaulttext;
    int buttons = 0;
    // Inspects the box once it is up, then takes its default button or presses Escape.
    const auto answer = [&](bool takedefault) {
        QTimer::singleShot(0, [&, takedefault] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    defaulttext = box->defaultButton() ? box->defaultButton()->text() : QString();
                    buttons = static_cast<int>(box->buttons().size());
                    if (takedefault)
                        box->defaultButton()->click();
                    else
                        box->reject();
                }
        });
    };
    answer(true);
    EXPECT_EQ(askyesnocancel("Question?"), Tyesnocancel::No);
    EXPECT_EQ(defaulttext.remove('&'), "No");
    EXPECT_EQ(buttons, 3);
    answer(false);
    EXPECT_EQ(askyesnocancel("Question?"), Tyesnocancel::Cancel);
    setdialoghandler(old);
}

// The Yes/No question: the real box has the default button it is asked for, and that button
// answers it (the answer that Enter gives).
TEST(YesNoTest, RealBoxHasTheDefaultItIsAskedFor) {
    const TdialogHandler old = setdialoghandler({});
    for (const bool defaultyes : {false, true}) {
        QString defaulttext;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    defaulttext = box->defaultButton() ? box->defaultButton()->text() : QString();
                    box->defaultButton()->click();
                }
        });
        EXPECT_EQ(askyesno("Question?", defaultyes), defaultyes);
        EXPECT_EQ(defaulttext.remove('&'), defaultyes ? "Yes" : "No");
    }
    setdialoghandler(old);
}

} // namespace
