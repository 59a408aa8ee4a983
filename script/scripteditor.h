// The script editor: a Pascal editor with line numbers, completions and a marker for the line of an
// error.
#pragma once

class QWidget;
class QsciAPIs;
class QsciScintilla;

// The marker of the line where a run stopped with an error.
constexpr int scripterrormarker = 1;

// The editor, child of parent, with its highlighter and completion entries (apis, owned by the
// highlighter).
QsciScintilla* makescripteditor(QWidget* parent, QsciAPIs*& apis);
