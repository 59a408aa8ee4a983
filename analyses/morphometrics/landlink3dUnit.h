// The window "Edit landmark lines/polygons": the document's landmark links, one panel per polygon
// (a combo box that appends a landmark, "Delete polygon" and the list of the polygon's landmarks),
// written back into the main window whenever the window closes; polygons of fewer than two
// landmarks are dropped then. A list that changed marks the document changed.
#pragma once

#include <QFrame>
#include <QListWidget>
#include <QWidget>

#include "app/landint.h"
#include "numlib/records.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TmainForm;

// The list of a polygon's landmarks: one item per landmark, its text the number and its data
// (Qt::UserRole) the number; Delete or Backspace removes the selected item.
class TlandmarkList : public QListWidget {
    Q_OBJECT
public:
    explicit TlandmarkList(QWidget* parent);
    void appendlandmark(int landmark);
    Tlandmarkpolygon polygon() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// One polygon's panel (in a namespace of its own: the counter window has a panel class of the same
// name).
namespace landlink {
class Tcpanel : public QFrame {
    Q_OBJECT
public:
    Tcpanel(QWidget* parent, int index, int landmarks);
    QLabel* addpointLabel = nullptr;
    QComboBox* addpointCombo = nullptr;
    QPushButton* deletebutton = nullptr;
    TlandmarkList* listeditor = nullptr;
    int index = 0; // position in cpanels, from 1
};
} // namespace landlink

class Tlandlink3dForm : public QWidget {
    Q_OBJECT
public:
    explicit Tlandlink3dForm(QWidget* owner);
    ~Tlandlink3dForm() override;

    // Takes the selection (for its number of landmarks, columns div d), builds one panel per
    // stored polygon and shows the window; nothing when the selection cannot be read.
    Q_INVOKABLE void execute(int d);
    // Appends an empty polygon panel.
    void addpanel();
    // The panel's delete button: removes its polygon and moves the later panels up.
    void deleteButtonClick(landlink::Tcpanel* panel);
    // Writes the panels' polygons of at least two landmarks into the main window's list; marks the
    // document changed when the list differs from the one stored.
    void storepolygons();

    int N = 0; // number of panels
    int d = 2;
    std::vector<landlink::Tcpanel*> cpanels;
    TmyarrayP arr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* scrollcontent = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* helpButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void clearpanels();
    void placepanels();
    TmainForm* main = nullptr;
    bool loaded = false; // a list was taken from the main window and is held by the panels
};

// Registers the editor (its entry point takes the landmark dimension).
void registerlandlinkform();
