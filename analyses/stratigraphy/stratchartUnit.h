// The stratigraphic chart window: its settings bar, the chart view, and the strip of column
// panels that describe the chart's columns. It takes the place of the start-up placeholder.
#pragma once

#include <memory>
#include <vector>

#include "app/startupwindows.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QDoubleSpinBox;
class QToolButton;
class Tstratchartdraw;

// The controls of one column panel; the values live in the chart's Tspanel of the same index.
class Tspanelwidget : public QWidget {
    Q_OBJECT
public:
    Tspanelwidget(int index, const QStringList& columns, QWidget* parent);
    int index = 0;
    QToolButton *deletebutton = nullptr, *leftbutton = nullptr, *rightbutton = nullptr;
    QLineEdit *widthEdit = nullptr, *titleEdit = nullptr, *xstartEdit = nullptr;
    QComboBox *depthCombo = nullptr, *dataCombo = nullptr, *data2combo = nullptr, *typecombo = nullptr;
    QCheckBox *levelsCheck = nullptr, *levelsrCheck = nullptr;
    QLabel *widthLabel = nullptr, *titleLabel = nullptr, *depthLabel = nullptr, *dataLabel = nullptr,
           *data2Label = nullptr, *typeLabel = nullptr, *xstartlabel = nullptr;
    // Shows a panel's values without running the change handlers.
    void showvalues(const Tspanel& p);
};

class TstratchartWindow : public TstratchartForm {
    Q_OBJECT
public:
    TstratchartWindow();
    ~TstratchartWindow() override;
    bool placeholder() const override { return false; }

    // Takes the main window's selection and shows the chart.
    Q_INVOKABLE void execute();
    // After the native file reader put a chart into `chart`: the panels are made again from it,
    // the whole grid is taken as the selection and the chart drawn with its stored X starts.
    void takechart() override;

    Tstratchartdraw& drawing() { return *draw; }
    std::vector<Tspanelwidget*> panels; // in chart order

    QPushButton *addgraphButton = nullptr, *expImageButton = nullptr;
    QLineEdit *heightEdit = nullptr, *bottomlevelEdit = nullptr, *toplevelEdit = nullptr;
    QCheckBox* depthCheck = nullptr;
    QSpinBox* leveltickSpinBox = nullptr;
    QFontComboBox* FontNamePicker1 = nullptr;
    QDoubleSpinBox* FontSizePicker1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QToolButton *copyButton = nullptr, *closeButton = nullptr, *zoominButton = nullptr, *zoomoutButton = nullptr;
    QScrollArea *ScrollBox1 = nullptr, *ScrollBox2 = nullptr;
    QWidget* PaintBox1 = nullptr; // the chart view

    // Window handlers.
    void addgraphButtonClick();
    void heightEditChange();
    void bottomlevelEditChange();
    void toplevelEditChange();
    void depthCheckChange();
    void redraw(bool resetscale = false);
    void zoominButtonClick();
    void zoomoutButtonClick();
    void copyButtonClick();
    void closeButtonClick();
    void expImageButtonClick();
    // Panel handlers (the panel of the control).
    void widthEditChange(Tspanelwidget* w);
    void xstartEditChange(Tspanelwidget* w);
    void depthComboChange(Tspanelwidget* w);
    void dataComboChange(Tspanelwidget* w);
    void leftButtonClick(Tspanelwidget* w);
    void rightButtonClick(Tspanelwidget* w);
    void deleteButtonClick(Tspanelwidget* w);

private:
    std::unique_ptr<Tstratchartdraw> draw;
    QWidget* strip = nullptr;
    bool loading = false; // controls are being filled: no handlers

    void addpanelwidget();
    void placepanels();
    void applyzoom();
    void writelevels();
    void swappanels(int a, int b);
    void connectpanel(Tspanelwidget* w);
};

// Makes the chart window the one created at start-up.
void installstratchartform();
