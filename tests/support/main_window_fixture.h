// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's test bench: a home and a working folder of the test's
// own, the scripted interaction seam, and the window started on whatever
// collection the test made. Header only, as the programs that use it link
// the app layer and the rest of the support library does not.

#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/captions.h"
#include "data/collection.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"

#include <memory>
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace support {

// A test class derives from it (after QObject) and calls setUpRun from
// initTestCase, setUpTest from init and tearDownTest from cleanup.
class MainWindowFixture
{
protected:
    QTemporaryDir home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString previousDir_;
    std::unique_ptr<rt::ScriptedInteraction> seam_;
    std::unique_ptr<PELQUIN> window_;

    void setUpRun()
    {
        // The test-mode settings folder lies under the home folder; a home of
        // this run's own keeps parallel runs of the test programs apart.
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(rt::configFolder().startsWith(home_.path()));
        previousDir_ = QDir::currentPath();
    }

    // A fresh working folder without a settings file, the seam in place and
    // the built-in procedures, but for the splash and the two notices (new
    // file, how to add), which show nothing.
    void setUpTest()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir::setCurrent(dir_->path()));
        QFile::remove(rt::settingsPath(settingsFileName));
        seam_ = std::make_unique<rt::ScriptedInteraction>();
        resetProcedureCalls();
        procedureCalls().FILMSPLASH = [] {};
        procedureCalls().NEWFILEOPENED = [] {};
        procedureCalls().PRESSADD = [] {};
    }

    void tearDownTest()
    {
        stop();
        seam_.reset();
        QFile::remove(rt::settingsPath(settingsFileName));
        QDir::setCurrent(previousDir_);
        dir_.reset();
    }

    QString path(const QString& name) const { return dir_->filePath(name); }

    PELQUIN& start(int widthUnits = 429)
    {
        window_ = std::make_unique<PELQUIN>();
        window_->startUp(widthUnits);
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get()))
            qWarning("the main window did not become active");
        return *window_;
    }
    void stop()
    {
        window_.reset();
        QVERIFY(TESSARY.close());
    }

    template <class T> T* find(const QString& name) const { return window_->findChild<T*>(name); }
    QListView* list() const { return find<QListView>(QStringLiteral("FILMLIST")); }
    // The texts of the list's rows.
    QStringList rows() const
    {
        QStringList shown;
        auto* model = list()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, 0).data().toString();
        return shown;
    }
    // Clicks a row of the list, from 1.
    void clickRow(int row)
    {
        const QModelIndex index = list()->model()->index(row - 1, 0);
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(index).center());
        // The choice is handled after the click.
        QCoreApplication::processEvents();
    }
};

} // namespace support
