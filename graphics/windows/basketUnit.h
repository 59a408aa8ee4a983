// The graphics basket: copies of graphs from any window, shown one at a time or merged, deleted,
// and saved to and loaded from a basket file. One window for the whole run (basketForm); closing it
// only hides it.
#pragma once

#include <vector>

#include <QWidget>

#include "graphics/graphmodel.h"

class QListWidget;
class QPushButton;

class TbasketForm : public QWidget {
    Q_OBJECT
public:
    explicit TbasketForm(QWidget* parent = nullptr);
    ~TbasketForm() override;

    // The stored graph copies, in the order of the selector's items.
    std::vector<grcontextP> basket;

    // Adds a copy of the graph (the graph stays the caller's) with a selector item showing its
    // thumbnail and name.
    void add(grcontext* grc);
    // The selected item's index, -1 when nothing is selected.
    int selectedindex() const;
    // Writes the basket file; false after the error was shown.
    bool savebasket(const QString& filename);
    // Reads a basket file into the basket; the graphs read completely before an error stay.
    bool loadbasket(const QString& filename);

    QListWidget* TMSFMXBitmapSelector1 = nullptr;
    QPushButton* showButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* mergeButton = nullptr;
    QPushButton* loadButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;

public slots:
    void showButtonClick();
    void mergeButtonClick();
    void deleteButtonClick();
    void saveButtonClick();
    void loadButtonClick();
    void closeButtonClick();

private:
    void showmerged(int index);
};

// The basket window of the run, created at start-up.
extern TbasketForm* basketForm;
