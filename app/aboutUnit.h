// The about window: the product's name and version, its web page, author, rights and citation.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class TresultText;

class TaboutForm : public QWidget {
    Q_OBJECT
public:
    explicit TaboutForm(QWidget* owner = nullptr);
    // Fills the text, starts the fade-in and shows the window (not modal).
    void execute();

    TresultText* HTMLText = nullptr;
    QFrame* Rectangle1 = nullptr;
    QLabel* Image1 = nullptr;
    QPropertyAnimation* FloatAnimation1 = nullptr;
    QPushButton* closeButton = nullptr;
};

// The about text in the result mark-up.
QString abouttext();
// The program's icon, drawn at the given size.
QPixmap tavoicon(int size);
