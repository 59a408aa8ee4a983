// The "Stop script" button that dialogs offer while a script runs: answers, the real message box,
// and the events that run aside from the script.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "numlib/messages.h"
#include "platform/dialogs.h"

namespace {

// Installs a stop offer that counts its calls, for the lifetime of the scope.
struct Tofferscope {
    int stops = 0;
    Tstopoffer previous;
    Tofferscope() {
        previous = setdialogstopoffer([this] { ++stops; });
    }
    ~Tofferscope() { setdialogstopoffer(previous); }
};

// Answers every dialog with "Stop script" (where asked to) and records the requests.
struct Tstopanswers {
    std::vector<TdialogRequest> requests;
    bool stop = true;
    TdialogHandler previous;
    Tstopanswers() {
        previous = setdialoghandler([this](const TdialogRequest& r) {
            requests.push_back(r);
            TdialogAnswer a;
            a.accepted = true; // what the answer says besides is overridden by the stop
            a.stopscript = stop;
            return a;
        });
    }
    ~Tstopanswers() { setdialoghandler(previous); }
};

TEST(StopOffer, MessagesAndQuestionsOfferItAndItAnswersWithTheSafestButton) {
    Tstopanswers answers;
    {
        Tofferscope offer;
        showinformation("a message");
        showerror("an error");
        EXPECT_FALSE(askyesno("Yes or no?"));
        EXPECT_EQ(askyesnocancel("Yes, no or cancel?"), Tyesnocancel::Cancel);
        EXPECT_EQ(offer.stops, 4);
        ASSERT_EQ(answers.requests.size(), 4u);
        for (const TdialogRequest& r : answers.requests)
            EXPECT_TRUE(r.stopoffered) << r.text.toStdString();
        // file choosers and input boxes are not the script's
        QString value;
        inputquery("Caption", "Value", value);
        EXPECT_FALSE(answers.requests.back().stopoffered);
        EXPECT_EQ(offer.stops, 4);
    }
    // without the offer the button is not there, and such an answer stops nothing
    answers.requests.clear();
    EXPECT_TRUE(askyesno("Yes or no?"));
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_FALSE(answers.requests[0].stopoffered);
}

// Events that run aside from the script (and a dialog's own events) open dialogs without the
// offer and start routines that see no stop request; both come back afterwards.
TEST(StopOffer, EventsThatRunAsideAreNotTheScripts) {
    Tstopanswers answers;
    answers.stop = false;
    Tofferscope offer;
    const TnlStopHandler old = setnlstophandler([] { return true; });
    bool stopseen = true;
    QTimer::singleShot(0, [&] {
        stopseen = nlstoprequested();
        showinformation("from an event");
    });
    letpendingeventsrun();
    EXPECT_FALSE(stopseen);
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_FALSE(answers.requests[0].stopoffered);
    EXPECT_TRUE(nlstoprequested());
    // inside a dialog of the script
    setdialoghandler([&](const TdialogRequest& r) {
        answers.requests.push_back(r);
        stopseen = nlstoprequested();
        return TdialogAnswer{};
    });
    stopseen = true;
    showinformation("from the script");
    EXPECT_FALSE(stopseen);
    EXPECT_TRUE(answers.requests.back().stopoffered);
    EXPECT_TRUE(nlstoprequested());
    setnlstophandler(old);
}

// The real message box: "Stop script" beside OK, or beside Yes and No.
TEST(StopOffer, TheRealBoxHasTheButton) {
    const TdialogHandler old = setdialoghandler({});
    Tofferscope offer;
    QStringList captions;
    const auto pressstop = [&captions] {
        QTimer::singleShot(0, [&captions] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    captions.clear();
                    QAbstractButton* stop = nullptr;
                    for (QAbstractButton* b : box->buttons()) {
                        captions << b->text().remove('&');
                        if (b->text() == "Stop script")
                            stop = b;
                    }
                    if (stop)
                        stop->click();
                    else
                        box->reject();
                }
        });
    };
    pressstop();
    showinformation("a message");
    EXPECT_EQ(offer.stops, 1);
    captions.sort();
    EXPECT_EQ(captions, QStringList({"OK", "Stop script"}));
    pressstop();
    EXPECT_FALSE(askyesno("Yes or no?"));
    EXPECT_EQ(offer.stops, 2);
    captions.sort();
    EXPECT_EQ(captions, QStringList({"No", "Stop script", "Yes"}));
    setdialoghandler(old);
}

} // namespace
