// Records every dialog a test's code opens and answers it: messages are acknowledged, questions
// and inputs get the queued answers (default Yes / accepted with the initial value).
#pragma once

#include <deque>
#include <vector>

#include "platform/dialogs.h"

class DialogRecorder {
public:
    DialogRecorder() {
        previous = setdialoghandler([this](const TdialogRequest& r) {
            requests.push_back(r);
            texts.push_back(r.text);
            if (answers.empty()) {
                TdialogAnswer a;
                a.value = r.value;
                return a;
            }
            TdialogAnswer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~DialogRecorder() { setdialoghandler(previous); }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    void answeryes() { answers.push_back(TdialogAnswer{true, {}, 0}); }
    void answerno() { answers.push_back(TdialogAnswer{false, {}, 0}); }
    void answercancel() { answers.push_back(TdialogAnswer{false, {}, 0, true}); }
    // "Stop script" (where the dialog offers it).
    void answerstop() { answers.push_back(TdialogAnswer{false, {}, 0, false, true}); }
    void answervalue(const QString& v, int filterindex = 0) { answers.push_back(TdialogAnswer{true, v, filterindex}); }
    void clear() {
        requests.clear();
        texts.clear();
    }
    QString last() const { return texts.empty() ? QString() : texts.back(); }

    std::vector<TdialogRequest> requests;
    std::vector<QString> texts;
    std::deque<TdialogAnswer> answers;

private:
    TdialogHandler previous;
};
