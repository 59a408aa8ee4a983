// The window "Counter": a tally counter into the selected cells of one data row. Each cell gets a
// panel with the column's name, a bar with its share of the total, its count, and "+" and "-"
// buttons; keys count too. The counts are written back into the row when the window closes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QFrame>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class TmainForm;

// One counter.
class Tcpanel : public QFrame {
    Q_OBJECT
public:
    explicit Tcpanel(QWidget* parent);
    QLabel* namelabel = nullptr;
    QProgressBar* progressbar = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* plusbutton = nullptr;
    QPushButton* minusbutton = nullptr;
    int64_t count = 0;
    int index = 0; // position from 0
};

// The caption of counter i's "+" button (1 based): "+ 1" … "+ 9", "+ 0", "+ A" … "+ Z", then "+".
QString counterkeycaption(int i);
// The counter (1 based) that a typed character counts on, 0 for none.
int counterforkey(const QString& typed);
// The starting count of a cell text: a number rounded to the nearest integer (halves to even),
// anything else 0.
int64_t counterstart(const QString& text);

class TcounterForm : public QWidget {
    Q_OBJECT
public:
    explicit TcounterForm(QWidget* owner = nullptr);
    ~TcounterForm() override;

    // Reads the selection rectangle of the main grid, builds the counters and shows the window; a
    // selection that is not part of one data row is refused with a message.
    void execute();
    void plusbuttonclick(Tcpanel* panel);
    void minusbuttonclick(Tcpanel* panel);
    void updateprogress();
    void changefonts();
    // Writes every count into its cell of the row (cells that no longer exist are skipped).
    void writeback();

    int row = 0;
    int colstart = 0;
    int N = 0;
    std::vector<Tcpanel*> cpanels; // 1..N
    int64_t totalcount = 0;

    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Rectangle1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* closeButton = nullptr;
    QCheckBox *beepCheck = nullptr, *beep10Check = nullptr;
    QLineEdit* Edit1 = nullptr;
    // Sounds the beep of "Beep each" and "Beep every 10" (the system's beep; tests count them).
    std::function<void()> beep;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void count(Tcpanel* panel, int step);
    void clearpanels();
    TmainForm* main = nullptr;
    // Counts changed since they were last written into the grid.
    bool unwritten = false;
};
