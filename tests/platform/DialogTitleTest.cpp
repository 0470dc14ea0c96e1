// A dialog gets the width its title needs when it is shown, however its
// size is made: by a layout, a layout that fixes it, a fixed size, or none.
#include "DialogTitle.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString LongTitle = QStringLiteral("Properties from /dev/serial/by-id/usb-Korvath_Cable");

struct Build {
    const char* name;
    std::function<void(QDialog&)> make;
};

const Build Builds[] = {
    {"vertical layout",
     [](QDialog& d) {
         auto* l = new QVBoxLayout(&d);
         l->addWidget(new QLabel(QStringLiteral("1 Voltage"), &d));
         l->addWidget(new QPushButton(QStringLiteral("OK"), &d));
     }},
    {"layout that fixes the size",
     [](QDialog& d) {
         auto* l = new QVBoxLayout(&d);
         l->addWidget(new QLabel(QStringLiteral("UCMin:"), &d));
         l->setSizeConstraint(QLayout::SetFixedSize);
     }},
    {"grid layout",
     [](QDialog& d) {
         auto* g = new QGridLayout(&d);
         g->addWidget(new QLabel(QStringLiteral("Cell 1:"), &d), 0, 0);
         g->addWidget(new QPushButton(QStringLiteral("OK"), &d), 0, 1);
     }},
    {"fixed size, no layout",
     [](QDialog& d) {
         new QLabel(QStringLiteral("Cell 1:"), &d);
         d.setFixedSize(90, 60);
     }},
};

TEST(DialogTitleRoom, ADialogShownWhileTheGuardLivesIsWideEnoughForItsTitle)
{
    kv::DialogTitleGuard guard;
    for (const Build& b : Builds) {
        for (const QString& title : {QStringLiteral("Graph Selection"), LongTitle}) {
            QDialog dialog;
            b.make(dialog);
            dialog.setWindowTitle(title);
            dialog.show();
            QApplication::processEvents();
            const int need = kv::TitleRoomWidth(dialog);
            EXPECT_GT(need, 100) << b.name;
            EXPECT_GE(dialog.width(), need) << b.name << ": " << title.toStdString();
            // The layout keeps the width when it lays the dialog out again.
            if (dialog.layout()) {
                dialog.layout()->invalidate();
                dialog.layout()->activate();
                EXPECT_GE(dialog.width(), need) << b.name << " after a new layout";
            }
        }
    }
}

// Tessarin's info dialogs take their titles once they are shown.
TEST(DialogTitleRoom, ADialogNamedAfterItWasShownGetsTheRoomOfItsNewTitle)
{
    kv::DialogTitleGuard guard;
    QDialog dialog;
    new QLabel(QStringLiteral("t [min]"), &dialog);
    dialog.setFixedSize(140, 300);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.width(), 140);
    dialog.setWindowTitle(QStringLiteral("Cells Info"));
    QApplication::processEvents();
    EXPECT_GE(dialog.width(), kv::TitleRoomWidth(dialog));
    EXPECT_GT(kv::TitleRoomWidth(dialog), 140);
}

TEST(DialogTitleRoom, WhatTheWidthStopsAt)
{
    QDialog dialog;
    EXPECT_EQ(kv::TitleRoomWidth(dialog), 0) << "no title, no room";
    // A title as long as a path never asks for more than the larger part of the screen.
    dialog.setWindowTitle(LongTitle + LongTitle + LongTitle);
    const int screen = dialog.screen()->availableGeometry().width();
    EXPECT_LE(kv::TitleRoomWidth(dialog), screen * 6 / 10);
    // A dialog wide enough already keeps its size.
    dialog.setWindowTitle(QStringLiteral("Info"));
    dialog.resize(500, 300);
    kv::GiveTitleRoom(dialog);
    EXPECT_EQ(dialog.size(), QSize(500, 300));
}

TEST(DialogTitleRoom, WithoutTheGuardADialogKeepsItsOwnWidthAndWindowsThatAreNoDialogsKeepTheirs)
{
    {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Graph Selection"));
        dialog.setFixedSize(90, 60);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.width(), 90);
    }
    kv::DialogTitleGuard guard;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Graph Selection"));
    window.setFixedSize(90, 60);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.width(), 90);
}

} // namespace
