/*
 * Serves one fixed document from a loopback HTTP server and checks that the help window fetches
 * and displays it, once as HTML and once as PDF. Each test builds its server, and a shared loader
 * puts the server's address in the TAVO_MANUAL_URL environment variable before it opens the
 * window, then waits for the web view to finish. Server and view both depend on the Qt event loop,
 * so the request is answered while the test waits.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/helpUnit.h"

namespace {

// A loopback HTTP server answering every request with one fixed document.
class OnePageServer : public QObject {
public:
    OnePageServer(QByteArray contenttype, QByteArray body) : type(std::move(contenttype)), content(std::move(body)) {
        // Port 0 lets the system pick a free port, which base() reads back, so no fixed port has
        // to be free.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    paths++;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                             QByteArray::number(content.size()) + "\r\nConnection: close\r\n\r\n" + content);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/manual/").arg(server.serverPort()); }
    int paths = 0;

private:
    QTcpServer server;
    QByteArray type, content;
};

// A minimal one-page PDF.
QByteArray minimalpdf() {
    QByteArray objs[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < 3; ++i) {
        // The table below must give the exact byte offset of each object. The first object follows
        // the nine-byte header, so its entry reads 0000000009.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

bool loads(OnePageServer& server, const QString& page, QString* title = nullptr) {
    qputenv("TAVO_MANUAL_URL", server.base().toUtf8());
    QWidget owner;
    ThelpForm* help = showhelp(&owner, page);
    QSignalSpy finished(help->WebBrowser1, &QWebEngineView::loadFinished);
    const bool arrived = finished.wait(60000);
    qunsetenv("TAVO_MANUAL_URL");
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Help");
    EXPECT_EQ(help->WebBrowser1->url().toString(), server.base() + page);
    if (title)
        *title = help->WebBrowser1->title();
    // The signal must have come in time and its argument must report success. The order matters:
    // first() needs at least one recorded signal.
    return arrived && finished.first().first().toBool();
}

TEST(HelpWindow, LoadsAnHtmlPageBelowTheBaseAddress) {
    OnePageServer server("text/html", "<html><head><title>Normality</title></head><body>W</body></html>");
    QString title;
    EXPECT_TRUE(loads(server, "vevadezi/normality.htm", &title));
    EXPECT_EQ(title, "Normality");
    EXPECT_GE(server.paths, 1);
}

TEST(HelpWindow, LoadsTheManualAsPdf) {
    OnePageServer server("application/pdf", minimalpdf());
    EXPECT_TRUE(loads(server, "tavo4manual.pdf"));
    EXPECT_GE(server.paths, 1);
}

} // namespace
