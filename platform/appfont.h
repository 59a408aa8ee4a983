// The program's interface font, chosen once at start. Window sizes, the pixel tab stops of the
// result texts and column widths are laid out for a compact sans-serif of about 8 points.
#pragma once

class QFont;

// Liberation Sans 8 pt (metric-compatible with the common sans-serif these layouts were measured
// with); where that family is not installed, the system's sans-serif at 8 pt.
QFont interfacefont();
// Makes interfacefont the font of the whole application; call once the application exists and
// before any window is made.
void installinterfacefont();
