/*
 * Opens a separate window showing one manual page in an embedded web view: showhelp builds the
 * form, and execute shows it and loads the base address joined with the page's relative path.
 */
#include "app/helpUnit.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

QString manualbaseaddress() {
    QString base = qEnvironmentVariable("TAVO_MANUAL_URL", QStringLiteral("https://manual.tavo.example/"));
    if (!base.endsWith(u'/'))
        base += u'/';
    return base;
}

ThelpForm::ThelpForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("helpForm"));
    // Closing the window deletes it, so the pointer showhelp returns is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Help"));
    resize(800, 500);
    WebBrowser1 = new QWebEngineView(this);
    // Qt WebEngine shows PDF pages in place only with plugins enabled as well as the viewer
    // itself.
    WebBrowser1->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    WebBrowser1->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
}

void ThelpForm::execute(const QString& url) {
    show();
    WebBrowser1->load(QUrl(manualbaseaddress() + url));
}

ThelpForm* showhelp(QWidget* owner, const QString& url) {
    auto* help = new ThelpForm(owner);
    help->execute(url);
    return help;
}
