// Printing a picture of any window's pane.
#pragma once

class QWidget;

// Prints a picture of layout as drawn now: after the print dialog (Cancel prints nothing), at 1200
// dots per inch, 60% of the page width wide, from 0.2 of the page's width and height, keeping the
// picture's proportions; one page.
void printwidget(QWidget* layout);
