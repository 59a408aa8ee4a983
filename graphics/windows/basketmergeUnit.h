// The merged view of the graphics basket: one basket graph, or all of them merged, drawn in a graph
// of the window's own.
#pragma once

#include <QImage>
#include <QWidget>

#include "graphics/graphmodel.h"

class QPushButton;
class TbasketForm;
class TpaintBox;

class TbasketmergeForm : public QWidget {
    Q_OBJECT
public:
    // The basket whose graphs the view shows is its owner.
    explicit TbasketmergeForm(QWidget* owner);
    ~TbasketmergeForm() override;

    grcontextP grc;
    // The window's off-screen bitmap (the paint box's picture).
    QImage* bitmap = nullptr;
    // The basket index shown; -1 for all graphs merged.
    int indx = -1;

    // Shows basket graph index (or all with -1) with the defaults of a new graph.
    void execute(int index);
    void columnsplot();

    QWidget* Layout1 = nullptr;
    TpaintBox* PaintBox1 = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* graphsetButton = nullptr;
    QPushButton* printButton = nullptr;

public slots:
    void closeButtonClick();
    void copyButtonClick();
    void graphsetButtonClick();
    void printButtonClick();

private:
    void PaintBox1Resize();
    TbasketForm* owningbasket() const;
};
