// The help window: shows a page of the online manual (or the manual as a PDF).
#pragma once

#include <QString>
#include <QWidget>

class QWebEngineView;

// The manual's base address: the environment variable TAVO_MANUAL_URL, or a placeholder address.
// Always ends with "/".
QString manualbaseaddress();

class ThelpForm : public QWidget {
    Q_OBJECT
public:
    explicit ThelpForm(QWidget* owner = nullptr);
    // Shows the window and loads the base address followed by url ("vevadezi/normality.htm").
    void execute(const QString& url);

    QWebEngineView* WebBrowser1 = nullptr;
};

// Opens a new help window owned by owner on the page url.
ThelpForm* showhelp(QWidget* owner, const QString& url);
