// A reusable harness for damaged-file tests of every reader: it opens files through openfile on a
// document that differs from them in everything a file can hold, and checks that each open either
// takes the whole file, or leaves everything of the open document as it was, with a message or the
// text import dialog (which changes nothing until "Import"). Mutations are deterministic.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <freexl.h>

#include "app/formats/staging.h"
#include "app/importfileUnit.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "app/startupwindows.h"
#include "platform/forms.h"
#include "platform/numberformat.h"
#include "tests/support/dialogrecorder.h"

// Destroys the start-up windows a test made and forgets them, so that the next test makes its own.
inline void releasestartupwindows(std::vector<std::unique_ptr<QWidget>>& windows) {
    while (!windows.empty())
        windows.pop_back();
    expressionForm = nullptr;
    basketForm = nullptr;
    importsettingsForm = nullptr;
    stratchartForm = nullptr;
    scriptForm = nullptr;
    scriptoutputForm = nullptr;
    OSmapsForm = nullptr;
}

enum class Topenoutcome { Taken, Refused, ImportDialog };

// ---- deterministic mutations of a valid file ----
using Tmutationcheck = std::function<void(const QByteArray&, const std::string&)>;

// Calls f(mutated, what) for the file cut after every step-th byte.
inline void truncations(const QByteArray& base, qsizetype step, const Tmutationcheck& f) {
    for (qsizetype n = 0; n < base.size(); n += step)
        f(base.left(n), "cut at " + std::to_string(n));
}
// Calls f for every step-th byte replaced by each of replacements.
inline void replacements(const QByteArray& base, qsizetype step, const QByteArray& chars, const Tmutationcheck& f,
                         qsizetype from = 0) {
    for (qsizetype at = from; at < base.size(); at += step)
        for (char c : chars) {
            QByteArray m = base;
            m[at] = c;
            f(m, "byte " + std::to_string(at) + " = " + std::to_string(static_cast<unsigned char>(c)));
        }
}
// Calls f for count files with a few random edits each (seeded: the same files every run).
inline void randomedits(const QByteArray& base, int count, uint32_t seed, const QByteArray& inserts,
                        const Tmutationcheck& f) {
    std::mt19937 random(seed);
    const auto below = [&](qsizetype n) {
        return static_cast<qsizetype>(random() % static_cast<uint32_t>(std::max<qsizetype>(n, 1)));
    };
    for (int i = 0; i < count; ++i) {
        QByteArray m = base;
        for (int k = 0, edits = 1 + static_cast<int>(below(4)); k < edits; ++k) {
            const qsizetype at = below(m.size());
            switch (below(5)) {
            case 0:
                if (at < m.size()) // an edit may have emptied the file
                    m[at] = static_cast<char>(random());
                break;
            case 1:
                m.remove(at, below(20));
                break;
            case 2:
                m.insert(at, QByteArray(1 + below(8), inserts[below(inserts.size())]));
                break;
            case 3:
                m.truncate(at);
                break;
            default:
                m.insert(at, m.mid(below(m.size()), below(40)));
                break;
            }
        }
        f(m, "random edit " + std::to_string(i));
    }
}

// The cells of a workbook's first sheet as freexl reads them, row by row: numbers with 15 digits
// (marked by a leading "#" when marknumbers), texts, dates and times as freexl gives them; empty
// when the file cannot be read.
inline std::vector<QStringList> freexlcells(const QString& file, bool marknumbers = false) {
    std::vector<QStringList> rows;
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(file).constData(), &h) != FREEXL_OK) {
        freexl_close(h);
        return rows;
    }
    unsigned int nr = 0;
    unsigned short nc = 0;
    if (freexl_select_active_worksheet(h, 0) == FREEXL_OK && freexl_worksheet_dimensions(h, &nr, &nc) == FREEXL_OK)
        for (unsigned int r = 0; r < nr; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < nc; ++c) {
                FreeXL_CellValue v;
                QString text;
                if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                    const QString mark = marknumbers ? QStringLiteral("#") : QString();
                    if (v.type == FREEXL_CELL_DOUBLE)
                        text = mark + formatg(v.value.double_value, marknumbers ? 17 : 15);
                    else if (v.type == FREEXL_CELL_INT)
                        text = mark + QString::number(v.value.int_value);
                    else if (v.type != FREEXL_CELL_NULL)
                        text = QString::fromUtf8(v.value.text_value);
                }
                row << text;
            }
            rows.push_back(row);
        }
    freexl_close(h);
    return rows;
}

// A test with the program's start-up windows (the main window among them), "." as the decimal
// separator and a folder of its own for the files it writes.
class MainWindowFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        setdecimalseparator('.');
        ASSERT_TRUE(dir.isValid());
        windows = createstartupwindows();
        form = mainForm;
    }
    void TearDown() override {
        releasestartupwindows(windows);
        setdecimalseparator(QChar());
    }

    QString writefile(const QString& name, const QByteArray& content) const {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    static QByteArray readfile(const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<QWidget>> windows;
    TmainForm* form = nullptr;
};

class FileMutationTest : public MainWindowFileTest {
protected:
    void SetUp() override {
        MainWindowFileTest::SetUp();
        if (HasFatalFailure())
            return;
        QImage picture(2, 2, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        image = dir.filePath("symbol 1.png");
        ASSERT_TRUE(picture.save(image, "PNG"));
        // A document that differs from any test file in everything a file holds.
        Tdocument& d = form->document();
        d.editcell(4, 3, "previous");
        d.editcell(5, 4, "value");
        form->setcolumnwidth(5, 99);
        form->landmarkpolygons = {{{7}, {8}}};
        form->symbitmapnames[2] = dir.filePath("symbol 2.png");
        ASSERT_TRUE(picture.save(form->symbitmapnames[2], "PNG"));
        form->symbitmaps[2] = picture;
        form->decimalCombo->setCurrentIndex(4);
        form->excelstartcol = 2;
        form->excelstartrow = 3;
        Tstratchartmodel& chart = stratchartForm->chart;
        chart.columnnames = {"X"};
        chart.addgraph();
        chart.graphs[0].titleEdit = "kept";
        chart.bottomlevel = 7;
        form->setdirtyflag(false);
        form->openfile(writefile("first.dat", ":\t\t\t-\t\n\t\t\tFirst\t\nBlack\tDot\t1\t1\t\n"));
        ASSERT_TRUE(dialogs.texts.empty());
        d.editcell(4, 4, "unsaved");
    }
    void TearDown() override {
        closeimportdialog();
        MainWindowFileTest::TearDown();
    }

    // The open text import dialog, or nullptr.
    static TimportfileForm* importdialog() {
        for (QWidget* w : openforms())
            if (auto* f = qobject_cast<TimportfileForm*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
    static void closeimportdialog() {
        if (TimportfileForm* f = importdialog())
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Everything of the open document that a refused open must leave alone.
    QString state() const {
        const Tdocument& d = form->document();
        QStringList s;
        s << QString::number(d.rowcount()) << QString::number(d.colcount());
        for (int r = 0; r < d.rowcount(); ++r) {
            s << QString::number(d.rowswatch(r));
            for (int c = 0; c < d.colcount(); ++c)
                s << d.cell(c, r);
        }
        for (int c = 0; c < d.colcount(); ++c)
            s << d.typepicture(c) << QString::number(form->columnwidth(c));
        s << form->PathName << form->windowTitle() << d.caption() << QString::number(d.dirtyflag)
          << QString::number(d.doundo) << QString::number(d.undostatelist.size()) << QString::number(d.undopt)
          << form->opendir << QString::number(d.selection.left) << QString::number(d.selection.bottom)
          << QString::number(form->decimalindex) << QString::number(form->decimalCombo->currentIndex())
          << QString::number(form->excelstartcol) << QString::number(form->excelstartrow);
        for (const auto& polygon : form->landmarkpolygons) {
            s << "polygon";
            for (const landintR& l : polygon)
                s << QString::number(l.landmark);
        }
        for (size_t k = 1; k <= 8; ++k)
            s << form->symbitmapnames[k] << QString::number(form->symbitmaps[k].cacheKey());
        const Tstratchartmodel& c = stratchartForm->chart;
        s << QString::number(c.chartheight) << c.heightEdit << QString::number(c.bottomlevel)
          << QString::number(c.toplevel) << c.bottomlevelEdit << c.toplevelEdit << QString::number(c.depthCheck)
          << c.fontname << QString::number(c.fontsizepicked) << QString::number(c.leveltick)
          << QString::number(c.chartwidth) << c.columnnames.join('/');
        for (const Tspanel& p : c.graphs)
            s << QString::number(p.graphwidth) << p.widthEdit << p.titleEdit << p.xstartEdit
              << QString::number(p.depthCombo) << QString::number(p.dataCombo) << QString::number(p.data2combo)
              << QString::number(p.typecombo) << QString::number(p.levelsCheck) << QString::number(p.levelsrCheck);
        return s.join('|');
    }

    // Opens content as a new file with the extension over a changed document. A taken file asks
    // only about the unsaved changes; a refused one shows one message and changes nothing; one sent
    // to the text import dialog changes nothing either (the dialog stays open for the caller).
    // The file is named damaged<n><extension>, or name when given.
    Topenoutcome open(const QByteArray& content, const QString& extension, const std::string& what,
                      const QString& name = {}) {
        closeimportdialog();
        // A new name each time: PathName tells whether the file was taken.
        ++cases;
        const QString file =
            writefile(name.isEmpty() ? QStringLiteral("damaged%1%2").arg(cases).arg(extension) : name, content);
        form->document().editcell(5, 2, form->document().cell(5, 2) + "x");
        const QString before = state();
        dialogs.clear();
        form->openfile(file);
        EXPECT_FALSE(dialogs.texts.empty()) << what;
        if (dialogs.texts.empty())
            return Topenoutcome::Refused;
        EXPECT_EQ(dialogs.texts.front().toStdString(), question.toStdString()) << what;
        if (form->PathName == file) {
            ++accepted;
            // Besides the question, only a notice about the data read (set in notices).
            for (size_t k = 1; k < dialogs.texts.size(); ++k)
                EXPECT_TRUE(notices.contains(dialogs.texts[k])) << what << ": " << dialogs.texts[k].toStdString();
            EXPECT_FALSE(form->dirtyflag()) << what;
            return Topenoutcome::Taken;
        }
        EXPECT_EQ(state().toStdString(), before.toStdString()) << what;
        if (TimportfileForm* dialog = importdialog()) {
            ++sentonward;
            // Besides the question, only a listed message of the reader that sent the file on.
            for (size_t k = 1; k < dialogs.texts.size(); ++k)
                EXPECT_TRUE(notices.contains(dialogs.texts[k])) << what << ": " << dialogs.texts[k].toStdString();
            EXPECT_EQ(dialog->filename, file) << what;
            return Topenoutcome::ImportDialog;
        }
        ++refused;
        EXPECT_EQ(dialogs.texts.size(), 2u) << what;
        return Topenoutcome::Refused;
    }

    // Presses "Import" in the open text import dialog: the file becomes a new, changed, untitled
    // document, or a message leaves everything as it was.
    void importandcheck(const std::string& what) {
        TimportfileForm* dialog = importdialog();
        ASSERT_NE(dialog, nullptr) << what;
        const QString before = state();
        const size_t undos = form->document().undostatelist.size();
        dialogs.clear();
        dialog->okButtonClick();
        if (dialogs.texts.empty()) {
            EXPECT_EQ(form->PathName, "Untitled") << what;
            EXPECT_TRUE(form->dirtyflag()) << what;
            EXPECT_TRUE(form->document().doundo) << what;
            EXPECT_LE(form->document().undostatelist.size(), undos + 1) << what;
            ++imported;
        } else {
            EXPECT_EQ(dialogs.texts.size(), 1u) << what;
            EXPECT_EQ(state().toStdString(), before.toStdString()) << what;
            ++refused;
        }
        closeimportdialog();
    }

    const QString question = QStringLiteral("There are unsaved changes. Do you really want to delete all?");
    // Messages that a taken file may show after it was read, or a file sent to the text import
    // dialog before it.
    QStringList notices;
    DialogRecorder dialogs;
    QString image;
    int accepted = 0, refused = 0, sentonward = 0, imported = 0, cases = 0;
};
