#include "platform/buttonrow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>

QHBoxLayout* addactionbuttons(QWidget* owner, const QString& action, QPushButton*& actionButton,
                              QPushButton*& closeButton) {
    actionButton = new QPushButton(action, owner);
    actionButton->setObjectName(QStringLiteral("computeButton"));
    closeButton = new QPushButton(QStringLiteral("Close"), owner);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    QObject::connect(closeButton, &QPushButton::clicked, owner, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(actionButton);
    buttons->addWidget(closeButton);
    return buttons;
}
