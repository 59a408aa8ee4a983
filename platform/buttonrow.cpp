/*
 * Builds the button rows of tool windows: the buttons become children of the owner, get fixed
 * object names by which they can be found, and are handed back through the reference arguments.
 * Only Close is connected here, to the owner's close.
 */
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
    // The layout has no parent yet; the caller must put it into the window's layout.
    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and so pushes the buttons to the right.
    buttons->addStretch(1);
    buttons->addWidget(actionButton);
    buttons->addWidget(closeButton);
    return buttons;
}

QHBoxLayout* addactionhelpbuttons(QWidget* owner, const QString& action, QPushButton*& actionButton,
                                  QPushButton*& closeButton, QPushButton*& helpButton) {
    // Captures owner, so each button made here belongs to the window.
    auto button = [owner](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, owner);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    actionButton = button("computeButton", action);
    closeButton = button("closeButton", QStringLiteral("Close"));
    helpButton = button("helpButton", QStringLiteral("Help"));
    QObject::connect(closeButton, &QPushButton::clicked, owner, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(actionButton);
    buttons->addWidget(closeButton);
    buttons->addWidget(helpButton);
    return buttons;
}
