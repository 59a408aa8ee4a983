/*
 * Builds two non-modal search windows from shared helpers and turns their button presses into
 * signals; the searching itself is left to whoever receives them. A press first moves the typed
 * text to the top of its box's history and then emits, so the receiver reads the texts and options
 * through the accessors. The history lives only in the combo box items and goes with the dialog.
 */
#include "platform/findreplacedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QComboBox* historybox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Without this, Enter in the edit would append the text at the bottom of the list; remember
    // alone decides what enters it and where.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(220);
    box->lineEdit()->clear();
    return box;
}

QCheckBox* option(QWidget* parent, const QString& caption, const char* name, bool on) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    return box;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default, so a focused one would take Enter. With that off,
    // Enter goes to the button the constructor makes default.
    b->setAutoDefault(false);
    return b;
}

// Keeps the newest text first and without repeats. With a, b, c listed and c typed, findText gives
// 2, so that entry is removed and put back at 0: c, a, b. Whole text and case must match, so Foo
// and foo are two entries.
void remember(QComboBox* box) {
    // Taken before the list changes, since removing the current entry can change the edit text.
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at == 0)
        return;
    if (at > 0)
        box->removeItem(at);
    box->insertItem(0, text);
    box->setCurrentIndex(0);
}

// The window's layout: the text boxes and options on the left, the buttons on the right.
void laydown(QDialog* d, QFormLayout* texts, const std::vector<QCheckBox*>& options,
             const std::vector<QPushButton*>& buttons) {
    auto* left = new QVBoxLayout;
    left->addLayout(texts);
    for (QCheckBox* o : options)
        left->addWidget(o);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    for (QPushButton* b : buttons)
        right->addWidget(b);
    right->addStretch(1);
    // Constructed on the dialog, this becomes its layout and owns the nested ones; the stretch of
    // 1 gives extra width to the left column.
    auto* all = new QHBoxLayout(d);
    all->addLayout(left, 1);
    all->addLayout(right);
}

} // namespace

TfindDialog::TfindDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);
    findEdit = historybox(this, "findEdit");
    caseCheck = option(this, QStringLiteral("Case sensitive"), "caseCheck", false);
    wholeCheck = option(this, QStringLiteral("Whole word Only"), "wholeCheck", false);
    closeCheck = option(this, QStringLiteral("Close if Found"), "closeCheck", true);
    findButton = button(this, QStringLiteral("Find"), "findButton");
    findButton->setDefault(true);
    previousButton = button(this, QStringLiteral("Previous"), "previousButton");
    closeButton = button(this, QStringLiteral("Close"), "closeButton");
    auto* texts = new QFormLayout;
    texts->addRow(QStringLiteral("Find what:"), findEdit);
    laydown(this, texts, {caseCheck, wholeCheck, closeCheck}, {findButton, previousButton, closeButton});
    connect(findButton, &QPushButton::clicked, this, [this] {
        remembertext();
        emit find();
    });
    connect(previousButton, &QPushButton::clicked, this, [this] {
        remembertext();
        emit findprevious();
    });
    // Closing only hides the dialog unless WA_DeleteOnClose is set, so history and options are
    // still there when it is shown again.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

QString TfindDialog::findtext() const { return findEdit->currentText(); }
bool TfindDialog::casesensitive() const { return caseCheck->isChecked(); }
bool TfindDialog::wholeword() const { return wholeCheck->isChecked(); }
bool TfindDialog::closeiffound() const { return closeCheck->isChecked(); }
void TfindDialog::remembertext() { remember(findEdit); }

TreplaceDialog::TreplaceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Replace"));
    setModal(false);
    findEdit = historybox(this, "findEdit");
    findEdit->addItem(QStringLiteral("empty"));
    // The first entry added to an empty box becomes current and fills the edit, so both are reset:
    // the entry is offered but not preset.
    findEdit->setCurrentIndex(-1);
    findEdit->lineEdit()->clear();
    replaceEdit = historybox(this, "replaceEdit");
    caseCheck = option(this, QStringLiteral("Case sensitive"), "caseCheck", false);
    wholeCheck = option(this, QStringLiteral("Whole word Only"), "wholeCheck", false);
    replaceButton = button(this, QStringLiteral("Replace"), "replaceButton");
    replaceButton->setDefault(true);
    closeButton = button(this, QStringLiteral("Close"), "closeButton");
    auto* texts = new QFormLayout;
    texts->addRow(QStringLiteral("Find what:"), findEdit);
    texts->addRow(QStringLiteral("Replace with:"), replaceEdit);
    laydown(this, texts, {caseCheck, wholeCheck}, {replaceButton, closeButton});
    connect(replaceButton, &QPushButton::clicked, this, [this] {
        remembertexts();
        emit replace();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

QString TreplaceDialog::findtext() const { return findEdit->currentText(); }
QString TreplaceDialog::replacetext() const { return replaceEdit->currentText(); }
bool TreplaceDialog::casesensitive() const { return caseCheck->isChecked(); }
bool TreplaceDialog::wholeword() const { return wholeCheck->isChecked(); }

// An empty replacement is not kept, yet replace() is still emitted and replacetext() returns the
// empty text.
void TreplaceDialog::remembertexts() {
    remember(findEdit);
    remember(replaceEdit);
}
