// Saving onto a file that exists: the command asks before replacing it, No keeps the file as it was
// and Yes replaces it.
#pragma once

#include <functional>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "tests/support/dialogrecorder.h"

// save is the command as the user gives it; its save chooser is answered with chosen, and the file
// written is written (chosen with the extension the command adds, if any).
inline void expectreplaceasked(DialogRecorder& dialogs, const QString& chosen, const QString& written,
                               const std::function<void()>& save) {
    const QByteArray old("old contents\n");
    {
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    auto contents = [&] {
        QFile file(written);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    dialogs.clear();
    dialogs.answervalue(chosen);
    dialogs.answerno();
    save();
    ASSERT_EQ(dialogs.requests.size(), 2u) << written.toStdString();
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::SaveFile);
    EXPECT_EQ(dialogs.requests[1].kind, TdialogKind::Confirmation);
    EXPECT_EQ(dialogs.texts[1], QDir::toNativeSeparators(written) + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(dialogs.requests[1].value, "no"); // No is the default button
    EXPECT_EQ(contents(), old);

    dialogs.clear();
    dialogs.answervalue(chosen);
    dialogs.answeryes();
    save();
    EXPECT_EQ(dialogs.requests.size(), 2u);
    EXPECT_NE(contents(), old);
    dialogs.clear();
}
