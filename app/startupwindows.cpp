#include "app/startupwindows.h"

TexpressionForm* expressionForm = nullptr;
TimportsettingsForm* importsettingsForm = nullptr;
TstratchartForm* stratchartForm = nullptr;
TscriptForm* scriptForm = nullptr;
TscriptoutputForm* scriptoutputForm = nullptr;
TOSmapsForm* OSmapsForm = nullptr;

TstartupPlaceholder::TstartupPlaceholder(const QString& title, QWidget* parent) : QWidget(parent) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
}
