// The preferences window of a graph: changes its appearance and range live, and exports it as SVG,
// PDF, bitmap files and a text file of confidence ellipses, or puts a copy into the graphics basket.
// Every graph gets one (hidden) from creategraph; the graph owns it.
#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct grcontext;

class TgraphprefForm : public QWidget {
    Q_OBJECT
public:
    TgraphprefForm(grcontext* grc, QWidget* owner);

    // The graph this window belongs to.
    grcontext* mygrc = nullptr;

    // Copies the graph's settings into the controls (the four range edits excepted); no change
    // handler acts while it runs.
    void init();
    // Shows the graph's range in the four range edits without acting on them (updatescale calls it).
    void showrange();

    // "Appearance"
    QCheckBox* colorsCheck = nullptr;
    QCheckBox* thickCheck = nullptr;
    QCheckBox* filledregionsCheck = nullptr;
    QCheckBox* frameCheck = nullptr;
    QCheckBox* pointCheck = nullptr;
    QFontComboBox* FontNamePicker1 = nullptr;
    QComboBox* FontSizePicker1 = nullptr;
    QDoubleSpinBox* symbolsizeSpin = nullptr;
    QSpinBox* rotationSpin = nullptr;
    QSpinBox* ellipseSpin = nullptr;
    // "Viewport"
    QLineEdit* xstartEdit = nullptr;
    QLineEdit* xendEdit = nullptr;
    QLineEdit* ystartEdit = nullptr;
    QLineEdit* yendEdit = nullptr;
    QPushButton* equalButton = nullptr;
    // "Axes"
    QCheckBox* axesCheck = nullptr;
    QCheckBox* centerAxCheck = nullptr;
    QCheckBox* gridCheck = nullptr;
    QCheckBox* logxCheck = nullptr;
    QCheckBox* logyCheck = nullptr;
    QSpinBox* xtickSpinBox = nullptr;
    QSpinBox* ytickSpinBox = nullptr;
    QLineEdit* xlabelEdit = nullptr;
    QLineEdit* ylabelEdit = nullptr;
    // "Size (pixels)"
    QSpinBox* widthNumberBox = nullptr;
    QSpinBox* heightNumberBox = nullptr;
    // "Color map"
    QComboBox* colorCombo = nullptr;
    QLineEdit* colorminEdit = nullptr;
    QLineEdit* colormaxEdit = nullptr;
    // "Export"
    QPushButton* expImageButton = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* basketButton = nullptr;
    QPushButton* expEllipsButton = nullptr;
    QPushButton* closeButton = nullptr;

public slots:
    void colorsCheckChange();
    void thickCheckChange();
    void filledregionsCheckChange();
    void frameCheckChange();
    void pointCheckChange();
    void symbolsizeSpinChange();
    void rotationSpinChange();
    void ellipseSpinChange();
    void FontNamePicker1FontNameSelected();
    void FontSizePicker1FontSizeSelected();
    void xstartEditChange();
    void xendEditChange();
    void ystartEditChange();
    void yendEditChange();
    void equalButtonClick();
    void axesCheckChange();
    void centerAxCheckChange();
    void gridCheckChange();
    void logxCheckChange();
    void logyCheckChange();
    void xtickSpinBoxChange();
    void ytickSpinBoxChange();
    void xlabelEditChange();
    void ylabelEditChange();
    // A size box's value was set (typed and confirmed, or stepped): the paint box's size counts.
    void widthNumberBoxChange();
    void heightNumberBoxChange();
    // A size box's value is changing (every step): the bitmap's size counts.
    void widthNumberBoxChangeTracking();
    void heightNumberBoxChangeTracking();
    void colorComboChange();
    void colorminEditChange();
    void colormaxEditChange();
    void expImageButtonClick();
    void basketButtonClick();
    void expEllipsButtonClick();
    void closeButtonClick();

private:
    void buildcontrols();
    void connecthandlers();
    // drawgraph and a repaint of the graph's paint box.
    void redraw();
    // Resizes the owner window so that the graph's width or height becomes value, reckoning from the
    // given current size of the graph.
    void resizeowner(bool width, int current, int value);
    QWidget* paintbox() const;
    QPointer<QWidget> owner;
};

// Makes every new graph get its preferences window (done once at start-up; repeating it is harmless).
void installgraphprefform();
// What a window's "Graph settings" button does: init, then show the graph's preferences window.
void showgraphprefs(grcontext* grc);
