// The find and replace dialogs of the main grid: non-modal windows with a search text and its
// history, the case and whole-word options, and buttons whose presses the owner handles.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

// "Find": "Find what:" with its history, "Case sensitive", "Whole word Only", "Close if Found"
// (on), and the buttons "Find", "Previous" and "Close".
class TfindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfindDialog(QWidget* parent = nullptr);
    QString findtext() const;
    bool casesensitive() const;
    bool wholeword() const;
    bool closeiffound() const;
    // Puts the current search text at the top of the history (once).
    void remembertext();

    QComboBox* findEdit = nullptr;
    QCheckBox *caseCheck = nullptr, *wholeCheck = nullptr, *closeCheck = nullptr;
    QPushButton *findButton = nullptr, *previousButton = nullptr, *closeButton = nullptr;

signals:
    void find();
    void findprevious();
};

// "Replace": "Find what:" and "Replace with:" with their histories, "Case sensitive", "Whole word
// Only", and the buttons "Replace" and "Close". The search history starts with "empty".
class TreplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TreplaceDialog(QWidget* parent = nullptr);
    QString findtext() const;
    QString replacetext() const;
    bool casesensitive() const;
    bool wholeword() const;
    void remembertexts();

    QComboBox *findEdit = nullptr, *replaceEdit = nullptr;
    QCheckBox *caseCheck = nullptr, *wholeCheck = nullptr;
    QPushButton *replaceButton = nullptr, *closeButton = nullptr;

signals:
    void replace();
};
